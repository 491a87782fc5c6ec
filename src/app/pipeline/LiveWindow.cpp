/*
 * Cuts a copied audio buffer down to the window that one live pass transcribes.
 */
#include "LiveWindow.h"

#include <iterator>

std::vector<float> LiveWindow::newest(std::vector<float> buffer)
{
    if (buffer.size() < minimumSamples)
        return {};
    // A buffer of 300000 samples loses its first 60000 and keeps the newest 240000.
    if (buffer.size() > maximumSamples)
        buffer.erase(buffer.begin(), std::prev(buffer.end(), static_cast<std::ptrdiff_t>(maximumSamples)));
    return buffer;
}
