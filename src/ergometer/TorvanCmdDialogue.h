#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The service-console dialogue that the ergometer offers right after it is switched on,
// as plain code: fed with what each read of the port returned, it says what to send
// and what to report. No port, no thread, no clock.
//
//   device: ESC "[c"          (terminal identification; "[c" within one read counts)
//   we:     ESC "[?1;"        state 1, ergometer found
//   device: ">"               (prompt, only looked at in state 1)
//   we:     "env cmdtype\n\r" state 2
//   device: "cmdtype=" digit  state 3, command type read
class TorvanCmdDialogue
{
public:
    enum State : int32_t {
        Waiting = 0,       // nothing heard yet
        Found = 1,         // identification answered
        QuerySent = 2,     // command-type query sent
        CommandTypeRead = 3,
    };

    class Output
    {
    public:
        virtual ~Output() = default;
        virtual void Send(std::string_view bytes) = 0;
        // The identification request arrived (again); the answer follows as a Send.
        virtual void ErgometerFound() = 0;
        // -1 when "cmdtype=" is followed by anything but a digit, or by nothing yet.
        virtual void CommandTypeRead(int32_t type) = 0;
    };

    static constexpr std::string_view IdentifyRequest = "[c";
    static constexpr std::string_view IdentifyAnswer = "\x1b[?1;";
    static constexpr std::string_view CommandTypeQuery = "env cmdtype\n\r";
    static constexpr std::string_view CommandTypeMark = "cmdtype=";
    // Only a tail this long is kept of what the console sends: enough for
    // "cmdtype=" and its digit arriving in several reads.
    static constexpr size_t BufferLimit = 64;

    explicit TorvanCmdDialogue(Output &output);

    // One pass of the read loop on what one read returned ("" when nothing came or
    // the read failed).
    void Feed(std::string_view read);

    State GetState() const { return m_state; }
    int32_t GetCommandType() const { return m_commandType; }
    const std::string &Buffer() const { return m_buffer; }

    // The command lines that change the control mode, save it and reboot.
    static std::string SetCommandTypeLine(int32_t type);
    static constexpr std::string_view SaveLine = "save\n\r";
    static constexpr std::string_view RebootLine = "reboot\n\r";

private:
    Output &m_output;
    State m_state = Waiting;
    int32_t m_commandType = -1;
    std::string m_buffer;
};
