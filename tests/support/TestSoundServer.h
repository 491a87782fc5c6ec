#pragma once

// The test session's sound server (scripts/test-sound-server), for tests that take it away from
// under the application and bring it back, as a crash or a restart of the user's sound server
// would. Only inside the test session; both return false elsewhere.
namespace TestSoundServer {

// Kills the PulseAudio daemon without warning (SIGKILL) and waits until it has died.
bool kill();

// Stops the daemon with SIGSTOP, as a server that hangs; `resume` lets it go on (SIGCONT).
bool pause();
bool resume();

// Starts the daemon again with the session's sinks and sources and waits until it answers.
bool start();

} // namespace TestSoundServer
