#pragma once

#include <QString>

#include <functional>

// Writes the application's log lines: one line each on standard output, flushed at once.
// Safe to call from any thread. Tests install a sink to capture the lines instead.
class Logger
{
public:
    using Sink = std::function<void(const QString &line)>;

    static void log(const QString &line);

    // Replaces standard output by `sink` until the returned guard is destroyed.
    class Capture
    {
    public:
        explicit Capture(Sink sink);
        ~Capture();
        Capture(const Capture &) = delete;
        Capture &operator=(const Capture &) = delete;
    };
};

// The 50-character rule that frames model loading in the log.
QString logRule();
