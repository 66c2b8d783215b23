#pragma once

// The run controller: starts the game, and starts it again after a soft restart.
class Vostel {
public:
    // Created on first use.
    static Vostel* getInstance();

    // Starts the game.
    void run();
    // Tells the scripts' listener that the application entered the background (false)
    // or will enter the foreground (true); nothing without a listener.
    void dispatchEnterForeBackGroundEvent(bool foreground);

private:
    Vostel() = default;
    Vostel(const Vostel&) = delete;
    Vostel& operator=(const Vostel&) = delete;
};
