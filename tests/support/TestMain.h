#pragma once

#include "TestSession.h"

#include <QApplication>
#include <QTest>

// The main function of a test executable: a private home folder for settings, data and
// temporary files (so no test ever touches the user's), then a QApplication (offscreen
// when there is no display) and the test object.
#define QUILLVANE_TEST_MAIN(TestObject)                                                                                \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        TestHome home;                                                                                                 \
        QApplication application(argc, argv);                                                                          \
        TestHome::configureApplication();                                                                              \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
