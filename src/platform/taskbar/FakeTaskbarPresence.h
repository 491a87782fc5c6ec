/*
 * A test double for TaskbarPresence: it keeps the current policy, starting at regular, and appends
 * every policy it is given to calls, repeats included.
 */
#pragma once

#include "TaskbarPresence.h"

#include <QList>

// Records every policy it is given.
class FakeTaskbarPresence : public TaskbarPresence
{
public:
    void setActivationPolicy(ActivationPolicy policy) override
    {
        m_policy = policy;
        calls.append(policy);
    }
    ActivationPolicy activationPolicy() const override { return m_policy; }

    QList<ActivationPolicy> calls;

private:
    ActivationPolicy m_policy = ActivationPolicy::regular;
};
