#pragma once

#include "PrivateXServer.h"
#include "TestMain.h"
#include "TestSession.h"

#include <cstdio>

// A main() for a test whose application connects to an X server of the test's own, where each
// test function starts (and ends) the window manager it needs. Without such a server the test
// fails inside the test session and skips outside it.
#define QUILLVANE_TEST_MAIN_ON_PRIVATE_X_SERVER(TestObject)                                                            \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        TestHome home;                                                                                                 \
        if (!home.isValid()) {                                                                                         \
            std::fprintf(stderr, "%s\n", qPrintable(home.errorString()));                                              \
            return 1;                                                                                                  \
        }                                                                                                              \
        PrivateXServer desktop;                                                                                        \
        QString error;                                                                                                 \
        if (!desktop.start(&error)) {                                                                                  \
            std::fprintf(stderr, "No private X server: %s\n", qPrintable(error));                                      \
            return insideTestSession() ? 1 : 0;                                                                        \
        }                                                                                                              \
        const PrivateXServer::Use onDesktop(desktop);                                                                  \
        QApplication application(argc, argv);                                                                          \
        TestHome::configureApplication();                                                                              \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
