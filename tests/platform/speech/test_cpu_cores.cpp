/*
 * Tests CpuCores: reading a cgroup CPU quota into a processor bound, splitting cores between a
 * final and a live pass, reducing threads when other work keeps cores busy, and counting the
 * usable cores from the process's affinity mask. Most cases call pure functions on given values;
 * only the affinity test changes process state, and it puts that state back.
 */
#include "TestMain.h"

#include "platform/speech/CpuCores.h"

#include <sched.h>

// How many cores the speech engine's passes may use, and how a live and a final pass share them.
class TestCpuCores : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cgroupQuotaBoundsTheProcessors_data()
    {
        QTest::addColumn<QByteArray>("cpuMax");
        QTest::addColumn<int>("processors"); // 0: no limit
        QTest::newRow("unlimited") << QByteArray("max 100000") << 0;
        QTest::newRow("two processors") << QByteArray("200000 100000") << 2;
        // 150000 over a period of 100000 is 1.5 processors, which rounds down to 1; the next row
        // shows that 0.1 still gives 1 rather than 0.
        QTest::newRow("one and a half rounds down") << QByteArray("150000 100000\n") << 1;
        QTest::newRow("a tenth is still one") << QByteArray("10000 100000") << 1;
        // An empty or unreadable file means no limit; value_or(0) turns that empty result into 0
        // so it can be compared.
        QTest::newRow("empty file") << QByteArray() << 0;
        QTest::newRow("damaged") << QByteArray("lots") << 0;
    }
    void cgroupQuotaBoundsTheProcessors()
    {
        QFETCH(QByteArray, cpuMax);
        QFETCH(int, processors);
        QCOMPARE(CpuCores::processorsOfCpuMax(cpuMax).value_or(0), processors);

        // cgroup v1 states the same in two files, -1 for no limit.
        const QList<QByteArray> fields = cpuMax.simplified().split(' ');
        if (fields.size() == 2) {
            const QByteArray quota = fields.at(0) == "max" ? QByteArray("-1") : fields.at(0);
            QCOMPARE(CpuCores::processorsOfCfsQuota(quota, fields.at(1)).value_or(0), processors);
        }
    }

    void passesShareTheCores_data()
    {
        QTest::addColumn<int>("cores");
        QTest::addColumn<int>("finalPass");
        QTest::addColumn<int>("livePass");
        QTest::newRow("1") << 1 << 1 << 1;
        QTest::newRow("2") << 2 << 1 << 1;
        // 3 cores give 2 to the final pass and 1 to the live pass; 8 give 4 and 2; 64 are capped
        // at maximumThreads and half of it.
        QTest::newRow("3") << 3 << 2 << 1;
        QTest::newRow("4") << 4 << 3 << 1;
        QTest::newRow("8") << 8 << 4 << 2;
        QTest::newRow("64") << 64 << CpuCores::maximumThreads << CpuCores::maximumThreads / 2;
    }
    void passesShareTheCores()
    {
        QFETCH(int, cores);
        QFETCH(int, finalPass);
        QFETCH(int, livePass);
        const CpuCores::ThreadPlan plan = CpuCores::planFor(cores);
        QCOMPARE(plan.finalPass, finalPass);
        QCOMPARE(plan.livePass, livePass);
        // Only with one core may the passes together exceed the cores: each still gets one thread.
        if (cores > 1)
            QVERIFY(plan.finalPass + plan.livePass <= cores);
    }

    void busyCoresLeaveFewerThreads_data()
    {
        QTest::addColumn<int>("planned");
        QTest::addColumn<int>("others");
        QTest::addColumn<int>("threads");
        QTest::newRow("idle") << 4 << 0 << 4;
        QTest::newRow("a build on three cores") << 4 << 3 << 4;
        QTest::newRow("five busy") << 4 << 5 << 3;
        QTest::newRow("every core busy") << 4 << 8 << 2;
        QTest::newRow("overloaded") << 4 << 60 << 2;
        QTest::newRow("planned one") << 1 << 60 << 1;
        QTest::newRow("miscounted") << 4 << -3 << 4;
    }
    void busyCoresLeaveFewerThreads()
    {
        QFETCH(int, planned);
        QFETCH(int, others);
        QFETCH(int, threads);
        // Planned threads with 8 cores and `others` busy. With 5 busy, 3 are free, so 4 drops to
        // 3. With 3 busy, 5 are free, so the plan of 4 stays. Eight or more busy bottoms out at 2,
        // a plan of 1 stays 1, and a negative count acts as idle.
        QCOMPARE(CpuCores::threadsFor(planned, 8, others), threads);
    }

    // Counted from the processors the process may run on, not from the machine's.
    void usableCoresFollowTheAffinity()
    {
        cpu_set_t allowed;
        QCOMPARE(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
        int first = 0;
        // Finds the lowest processor the process may run on.
        while (!CPU_ISSET(first, &allowed))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        QCOMPARE(sched_setaffinity(0, sizeof(one), &one), 0);
        const int usable = CpuCores::usable();
        // The original mask is restored before any check, so a failing check cannot leave the
        // process pinned to one processor.
        QCOMPARE(sched_setaffinity(0, sizeof(allowed), &allowed), 0);
        QCOMPARE(usable, 1);
        QCOMPARE(CpuCores::plan().finalPass, 1);
    }
};

QUILLVANE_TEST_MAIN(TestCpuCores)
#include "test_cpu_cores.moc"
