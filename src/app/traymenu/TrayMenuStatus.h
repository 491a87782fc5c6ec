#pragma once

#include "services/model/Language.h"
#include "services/model/WhisperModelSize.h"

#include <QString>

// What the tray menu shows, worked out from the application's state alone.
struct TrayMenuInputs
{
    bool isRecording = false;
    bool isModelLoading = false;
    bool isTranscribing = false;
    bool hasEngine = false;
    bool engineReady = false;
    double loadProgress = 0;
    WhisperModelSize currentModelSize = WhisperModelSize::small;
    Language selectedLanguage = Language::english;
};

struct TrayStatusLine
{
    QString text;
    QString iconName;

    friend bool operator==(const TrayStatusLine &, const TrayStatusLine &) = default;
};

// The first rule that holds wins: recording, loading (with its percentage), transcribing,
// no model, ready with the model's name.
TrayStatusLine trayStatusLine(const TrayMenuInputs &inputs);

// The load progress as a whole percentage, truncated toward zero.
int loadPercentage(double progress);

// An English-only model is ready while another language is selected.
bool showsEnglishOnlyWarning(const TrayMenuInputs &inputs);

// The record item is disabled while a model loads or a transcription runs.
bool recordItemEnabled(const TrayMenuInputs &inputs);

// "🇫🇷  Français": the flag, two spaces and the language's own name.
QString languageTitle(Language language);
