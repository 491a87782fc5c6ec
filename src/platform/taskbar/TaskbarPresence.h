#pragma once

// Whether the application shows in the taskbar. `regular`: its windows appear in the taskbar
// and pager; `accessory`: they skip both, so the application lives in the tray alone.
enum class ActivationPolicy { regular, accessory };

class TaskbarPresence
{
public:
    virtual ~TaskbarPresence() = default;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    virtual ActivationPolicy activationPolicy() const = 0;
};
