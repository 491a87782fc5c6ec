#pragma once

#include "Enumeration.h"

// How a finished transcription reaches the target application.
enum class TextInjectionMethod { automatic, accessibility, clipboard };

template<> const QList<TextInjectionMethod> &allCases<TextInjectionMethod>();
QString rawValue(TextInjectionMethod method);
