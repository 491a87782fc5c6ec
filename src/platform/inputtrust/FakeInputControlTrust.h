/*
 * A test trust whose answer is set through `trusted`, counting each query in `checks`.
 */
#pragma once

#include "InputControlTrust.h"

class FakeInputControlTrust : public InputControlTrust
{
public:
    bool isTrusted() const override
    {
        ++checks;
        return trusted;
    }

    bool trusted = false;
    mutable int checks = 0;
};
