#pragma once

// The serial port of one ergometer (POSIX termios). Filled in with the serial layer.
class ComPortConnection
{
public:
    virtual ~ComPortConnection();
};
