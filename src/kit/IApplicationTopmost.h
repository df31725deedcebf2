#pragma once

// The application's stay-on-top switch, provided by the controller.
class IApplicationTopmost
{
public:
    // Switches stay-on-top mode and returns the previous state.
    virtual bool SetApplicationTopmost(bool topmost) = 0;

protected:
    ~IApplicationTopmost() = default;
};

// Installs (or, with null, removes) the controller's switch.
void SetApplicationTopmostHandler(IApplicationTopmost* handler);

// Switches the application's stay-on-top mode and returns the previous state; without a
// controller it does nothing and returns false.
bool GlobalSetApplicationTopmost(bool topmost);
