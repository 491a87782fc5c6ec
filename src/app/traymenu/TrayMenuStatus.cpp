/*
 * Derives the tray menu's status line, English-only warning, record item state and language titles
 * as pure functions of a TrayMenuInputs snapshot; they read nothing else and keep no state.
 */
#include "TrayMenuStatus.h"

#include <cmath>

int loadPercentage(double progress)
{
    // NaN or infinite progress shows 0%; otherwise 0.257 gives 25, and -0.009 gives 0, since trunc
    // drops the fraction toward zero.
    if (!std::isfinite(progress))
        return 0;
    return static_cast<int>(std::trunc(progress * 100.0));
}

TrayStatusLine trayStatusLine(const TrayMenuInputs &inputs)
{
    if (inputs.isRecording)
        return {QStringLiteral("Recording..."), QStringLiteral("media-record")};
    if (inputs.isModelLoading)
        return {QStringLiteral("Loading model — %1%").arg(loadPercentage(inputs.hasEngine ? inputs.loadProgress : 0)),
            QStringLiteral("state-download")};
    if (inputs.isTranscribing)
        return {QStringLiteral("Transcribing..."), QStringLiteral("process-working")};
    if (!inputs.hasEngine || !inputs.engineReady)
        return {QStringLiteral("No model loaded"), QStringLiteral("state-offline")};
    return {QStringLiteral("Ready — ") + modelDisplayName(inputs.currentModelSize), QStringLiteral("state-ok")};
}

bool showsEnglishOnlyWarning(const TrayMenuInputs &inputs)
{
    return inputs.hasEngine && inputs.engineReady && inputs.currentModelSize == WhisperModelSize::distilLargeV3
        && inputs.selectedLanguage != Language::english;
}

bool recordItemEnabled(const TrayMenuInputs &inputs)
{
    return !inputs.isModelLoading && !inputs.isTranscribing;
}

QString languageTitle(Language language)
{
    return flag(language) + QStringLiteral("  ") + displayName(language);
}
