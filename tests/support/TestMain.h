#pragma once

#include "PrivateMountNamespace.h"
#include "TestSession.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

// The main function of a test executable: a private home folder for settings, data and
// temporary files (so no test ever touches the user's), then a QApplication (offscreen
// when there is no display) and the test object.
#define QUILLVANE_TEST_MAIN(TestObject) QUILLVANE_TEST_MAIN_IMPLEMENTATION(TestObject, 0, false)

// The same for a test whose functions wait for slow work (real models on a busy machine) longer
// than Qt Test's default limit of a function: that limit becomes `seconds` (when above 0), the
// sum of the longest function's own waits, unless QTEST_FUNCTION_TIMEOUT is set already.
#define QUILLVANE_TEST_MAIN_WITH_FUNCTION_TIMEOUT(TestObject, seconds)                                                 \
    QUILLVANE_TEST_MAIN_IMPLEMENTATION(TestObject, seconds, false)

// The same for a test that mounts (SmallFileSystem, ReadOnlyBindMount): the process first enters
// a mount namespace of its own (PrivateMountNamespace), while it has no other thread yet.
#define QUILLVANE_TEST_MAIN_WITH_PRIVATE_MOUNTS(TestObject) QUILLVANE_TEST_MAIN_IMPLEMENTATION(TestObject, 0, true)
#define QUILLVANE_TEST_MAIN_WITH_PRIVATE_MOUNTS_AND_FUNCTION_TIMEOUT(TestObject, seconds)                              \
    QUILLVANE_TEST_MAIN_IMPLEMENTATION(TestObject, seconds, true)

#define QUILLVANE_TEST_MAIN_IMPLEMENTATION(TestObject, seconds, privateMounts)                                         \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        if (privateMounts)                                                                                             \
            PrivateMountNamespace::enter();                                                                            \
        if ((seconds) > 0 && qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))                                    \
            qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(qint64(seconds) * 1000));                             \
        TestHome home;                                                                                                 \
        if (!home.isValid()) {                                                                                         \
            std::fprintf(stderr, "%s\n", qPrintable(home.errorString()));                                              \
            return 1;                                                                                                  \
        }                                                                                                              \
        QApplication application(argc, argv);                                                                          \
        TestHome::configureApplication();                                                                              \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
