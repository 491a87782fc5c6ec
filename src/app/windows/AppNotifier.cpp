/*
 * Hands out one process-wide notifier, built on the first shared() call.
 */
#include "AppNotifier.h"

AppNotifier &AppNotifier::shared()
{
    static AppNotifier notifier;
    return notifier;
}
