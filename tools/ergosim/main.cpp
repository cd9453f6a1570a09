// ergosim: the ergometer simulator on the command line.
#include "Simulator.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <poll.h>
#include <sstream>
#include <sys/signalfd.h>
#include <unistd.h>

using namespace ergosim;
namespace fs = std::filesystem;

namespace {

// Printed by --help and by the "help" control line. It is a raw string, so the quotes and
// backslashes in it appear exactly as written.
const char *const Usage = R"(Usage: ergosim [options]

Simulates ergometers on pseudo-terminals and publishes each as an alias in a
port folder (COM3 -> /dev/pts/N), where Torvan Touch Software looks its ports up.

Options:
  --port-dir DIR        folder of the port aliases (default: $TORVAN_PORT_DIR,
                        else ports/ beside this executable, which is where the
                        program looks when TORVAN_PORT_DIR is not set)
  --port COMn           simulate an ergometer on this port; repeat for several
                        (default: COM3)
  --personality NAME    v3, v10, v11, v12, v20, v11-kira, v12-kira (name V11 or
                        V12 but answer "cmdtype" with 4), special (no version,
                        "OK" to "AT"), silent, garbage (default: v11)
  --model TEXT          model text of the identity reply (default: QX9)
  --revision N          revision of the identity reply (default: 10)
  --crlf                "\r\n" between model and version line instead of "\n"
  --cmdtype N           answer of a v11 or v12 device to "cmdtype" (default: 2)
  --echo                echo every byte received until 0x14 arrives
  --v10-numbers FORM    how a v10 device writes its readings: tenths ("60.5",
                        " 7.2", " 120") or point (whole, ending in a point:
                        "100.", " 72.") (default: tenths)
  --seed N              seed of the pedal-rate wobble and the garbage replies
  --control-mode N      the control mode the device keeps (its service console
                        changes it): 0 PC / Terminal, the device answers as its
                        personality; 1 Siemens MegaCart, 2 Diverse EKG device,
                        3 Other devices: it answers as special mode (default: 0)
  --boot-delay MS       after a power cycle or "reboot", the terminal
                        identification request ESC "[c" comes this late
                        (default: 300)
  --boot-window MS      the service console starts when ESC "[?1;" answers the
                        request within this time, else the command interpreter
                        (default: 1500)
  --split-identify      fault: send ESC "[" and "c" 250 ms apart
  --split-cmdtype       fault: send "cmdtype=" and its digit 250 ms apart
  --quiet               do not print the commands received
  --help                this text

While it runs, every command received is printed with its time, and lines on
standard input control the simulators (prefix "COMn: " to address one of them):
  personality NAME      switch personality
  readings [rpm=N] [pulse=N] [power=N] [force=N]
                        pin readings (the others follow the value model)
  clear                 unpin all readings
  poll [rpm=N] [pulse=N] [power=N] [force=N] [raw=TEXT] [delay=MS] [split=MS]
       [silent]         script the next poll ("\r" and "\n" in TEXT as \r, \n)
  chatter MS            send a byte every 20 ms for MS milliseconds
  xoff | xon            send 0x13 or 0x11
  hangup MS             drop the line, publish a new one MS later (0: never)
  power-cycle           switch off and on (settings reset), then boot
  control-mode N        set the kept control mode, as if saved on the console
  state                 print settings and readings
  log                   print the commands received so far
  quit                  end
SIGUSR1 power-cycles every simulator; SIGINT and SIGTERM end it and remove the
aliases.

The service console (after an answered boot; lines end in \n or \r, every byte
is echoed, the prompt is ">"): "env cmdtype" answers "cmdtype=" and the control
mode, "env cmdtype=N" sets it (0 to 3), "save" keeps it across power cycles,
"reboot" boots again.
)";

// Finds the folder of the running binary through the /proc/self/exe link. When that link cannot be
// read it falls back to the current working directory, so the default port folder becomes ports/
// there instead.
fs::path ExecutableFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

// Renders received bytes for the terminal. Carriage return and line feed become \r and \n, other
// bytes below 32 and byte 127 become \xNN, and everything else passes through, so ESC "[c" prints
// as \x1b[c. The 8-byte buffer holds the four characters of one escape plus its terminator.
std::string Printable(const std::string &bytes)
{
    std::string out;
    for (const char c : bytes) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (static_cast<unsigned char>(c) < 32 || c == 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
            out += hex;
        } else
            out += c;
    }
    return out;
}

std::string Unescape(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char n = text[++i];
            out += n == 'r' ? '\r' : n == 'n' ? '\n' : n == 's' ? ' ' : n;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Accepts only text that strtod consumes completely, so "60" and "7.5" pass while "", "60x" and
// "abc" fail. Note that value is written even when the check fails.
bool ParseNumber(const std::string &text, double &value)
{
    char *end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

// Prints one line per simulator, with every value on it taken from a single State() call.
void PrintState(const Simulator &sim)
{
    const DeviceState s = sim.State();
    std::printf("%s %s: personality %s, rpmref %d, power %d, force %.2f, pulse ref %d, "
                "ledmet %s, servo %s, belbpm %s, echo %s, polls %d; readings rpm %.1f, "
                "pulse %.1f, power %.1f, force %.1f; control mode %d, %s\n",
                sim.PortName().c_str(), sim.DevicePath().c_str(),
                PersonalityName(s.personality).c_str(), s.rpmReference, s.power, s.force,
                s.pulseReference, s.ledMet ? "on" : "off", s.servo ? "on" : "off",
                s.belbpm ? "on" : "off", s.echo ? "on" : "off", s.polls, s.rpm, s.pulse,
                s.powerReading, s.forceReading, s.controlMode, FirmwarePhaseName(s.phase).c_str());
}

// One control line; false for "quit".
bool Control(const std::string &line, std::vector<std::unique_ptr<Simulator>> &sims)
{
    // The first word is either a "COMn:" port prefix or the command itself. An empty or blank line
    // does nothing.
    std::istringstream in(line);
    std::string word;
    if (!(in >> word))
        return true;
    std::vector<Simulator *> targets;
    // A word ending in ':' with at least one character before it selects the simulators on that
    // port. A lone ":" is treated as a command.
    if (word.size() > 1 && word.back() == ':') {
        const std::string port = word.substr(0, word.size() - 1);
        for (auto &s : sims)
            if (s->PortName() == port)
                targets.push_back(s.get());
        // An unknown port prefix is reported and the whole line is dropped. A prefix with no
        // command after it does nothing.
        if (targets.empty()) {
            std::printf("no simulator on %s\n", port.c_str());
            return true;
        }
        if (!(in >> word))
            return true;
    } else {
        // Without a prefix every simulator is a target, so "xoff" sends 0x13 on each port.
        for (auto &s : sims)
            targets.push_back(s.get());
    }
    std::vector<std::string> args;
    for (std::string a; in >> a;)
        args.push_back(a);
    // Splits each argument at its first '=': "rpm=60" gives rpm -> "60", "raw=a=b" gives raw ->
    // "a=b", and a bare word such as "silent" maps to an empty value. A repeated key keeps its
    // last value, and the std::map hands keys back in sorted order.
    const auto keyValues = [&args](std::map<std::string, std::string> &kv) {
        for (const std::string &a : args) {
            const size_t eq = a.find('=');
            kv[a.substr(0, eq)] = eq == std::string::npos ? "" : a.substr(eq + 1);
        }
    };
    // Takes the first argument as milliseconds. A missing or non-numeric argument yields 0, which
    // for hangup means the line is never published again.
    const auto ms = [&args]() { return std::chrono::milliseconds(args.empty() ? 0 : std::atoi(args[0].c_str())); };

    // Quit is handled before the per-target loop and ends the program whatever prefix was given.
    if (word == "quit" || word == "exit")
        return false;
    // Each command runs once per target. A bad argument returns at the first target, before any
    // simulator is changed, because parsing does not depend on the target. help and unknown
    // commands break after one pass so their text is printed once.
    for (Simulator *sim : targets) {
        if (word == "personality") {
            const auto p = args.empty() ? std::nullopt : ParsePersonality(args[0]);
            if (!p) {
                std::printf("unknown personality\n");
                return true;
            }
            sim->SetPersonality(*p);
        } else if (word == "readings" || word == "poll") {
            std::map<std::string, std::string> kv;
            keyValues(kv);
            // Both a pin set and a poll script are filled from the same keys. "readings" uses only
            // r, so raw, delay, split and silent are accepted there but have no effect.
            Readings r;
            PollScript script;
            for (const auto &[key, text] : kv) {
                double v = 0;
                if (key == "raw") {
                    script.raw = Unescape(text);
                } else if (key == "silent") {
                    script.silent = true;
                } else if (!ParseNumber(text, v)) {
                    std::printf("bad value for %s\n", key.c_str());
                    return true;
                } else if (key == "rpm") {
                    r.rpm = script.rpm = v;
                } else if (key == "pulse") {
                    r.pulse = script.pulse = v;
                } else if (key == "power") {
                    r.power = script.power = v;
                } else if (key == "force") {
                    r.force = script.force = v;
                } else if (key == "delay") {
                    // Fractions are truncated: delay=12.7 waits 12 ms, and split behaves the same
                    // way.
                    script.delay = std::chrono::milliseconds(long(v));
                } else if (key == "split") {
                    script.splitGap = std::chrono::milliseconds(long(v));
                } else {
                    std::printf("unknown key %s\n", key.c_str());
                    return true;
                }
            }
            if (word == "readings")
                sim->SetReadings(r);
            else
                sim->QueuePolls({script});
        } else if (word == "clear") {
            sim->ClearReadings();
        } else if (word == "chatter") {
            sim->Chatter(ms());
        } else if (word == "xoff") {
            sim->SendXoff();
        } else if (word == "xon") {
            sim->SendXon();
        } else if (word == "hangup") {
            sim->HangUp(ms());
        } else if (word == "power-cycle") {
            sim->PowerCycle();
        } else if (word == "control-mode") {
            // Rejects a missing argument, values outside 0 to 3 and arguments longer than one
            // character, such as "01".
            const int mode = args.empty() ? -1 : std::atoi(args[0].c_str());
            if (args.empty() || args[0].size() != 1 || mode < 0 || mode > 3) {
                std::printf("control mode must be 0 to 3\n");
                return true;
            }
            sim->SetControlMode(mode);
        } else if (word == "state") {
            PrintState(*sim);
        } else if (word == "log") {
            // Each entry shows its time in milliseconds and its bytes in Printable form, the same
            // format as the live output printed by main.
            for (const LogEntry &e : sim->Log())
                std::printf("%s %10.1f ms  %s\n", sim->PortName().c_str(), e.ms, Printable(e.bytes).c_str());
        } else if (word == "help") {
            std::fputs(Usage, stdout);
            break;
        } else {
            std::printf("unknown command %s (try help)\n", word.c_str());
            break;
        }
    }
    // Flushes so replies appear at once even when standard output is a pipe.
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // One device configuration is built from the options and copied into every simulator, so all
    // ports share personality, model, control mode and faults.
    DeviceConfig device;
    std::vector<std::string> ports;
    fs::path portDir;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the following argument as the option's value. An option at the end of the
        // command line without a value exits with status 2, the status used for every command-line
        // error.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "ergosim: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (arg == "--port-dir") {
            portDir = value();
        } else if (arg == "--port") {
            ports.push_back(value());
        } else if (arg == "--personality") {
            const std::string name = value();
            const auto p = ParsePersonality(name);
            if (!p) {
                std::fprintf(stderr, "ergosim: unknown personality %s\n", name.c_str());
                return 2;
            }
            device.personality = *p;
        } else if (arg == "--model") {
            device.model = value();
        } else if (arg == "--revision") {
            device.revision = std::atoi(value().c_str());
        } else if (arg == "--crlf") {
            device.identityLineEnd = "\r\n";
        } else if (arg == "--cmdtype") {
            device.commandType = std::atoi(value().c_str());
        } else if (arg == "--echo") {
            device.echo = true;
        } else if (arg == "--v10-numbers") {
            const std::string name = value();
            const auto form = ParseV10Numbers(name);
            if (!form) {
                std::fprintf(stderr, "ergosim: unknown v10 number form %s\n", name.c_str());
                return 2;
            }
            device.v10Numbers = *form;
        } else if (arg == "--seed") {
            // Parsed in base 10. Text that is not a number gives seed 0.
            device.seed = unsigned(std::strtoul(value().c_str(), nullptr, 10));
        } else if (arg == "--control-mode") {
            const std::string text = value();
            if (text.size() != 1 || text[0] < '0' || text[0] > '3') {
                std::fprintf(stderr, "ergosim: control mode must be 0 to 3\n");
                return 2;
            }
            device.controlMode = text[0] - '0';
        } else if (arg == "--boot-delay") {
            device.bootDelay = std::chrono::milliseconds(std::atoi(value().c_str()));
        } else if (arg == "--boot-window") {
            device.bootWindow = std::chrono::milliseconds(std::atoi(value().c_str()));
        } else if (arg == "--split-identify") {
            device.splitIdentify = true;
        } else if (arg == "--split-cmdtype") {
            device.splitCommandType = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else {
            std::fprintf(stderr, "ergosim: unknown option %s (see --help)\n", arg.c_str());
            return 2;
        }
    }
    // Without any --port option there is one simulator, on COM3.
    if (ports.empty())
        ports.push_back("COM3");
    // The port folder is taken from --port-dir first, then from a non-empty TORVAN_PORT_DIR, then
    // from ports/ beside the executable.
    if (portDir.empty()) {
        const char *env = std::getenv("TORVAN_PORT_DIR");
        portDir = env && *env ? fs::path(env) : ExecutableFolder() / "ports";
    }

    // These signals are blocked before any simulator thread exists, so every thread inherits the
    // mask and the signals are consumed only by reading signalFd in the loop below. SIGHUP is in
    // the set and ends the program like SIGINT and SIGTERM.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before any thread starts
    const int signalFd = ::signalfd(-1, &signals, SFD_CLOEXEC);

    // Simulator can be neither copied nor moved, so each one is held through unique_ptr and
    // Control works on raw pointers to them.
    std::vector<std::unique_ptr<Simulator>> sims;
    for (const std::string &port : ports) {
        Simulator::Options options;
        options.portName = port;
        options.portDir = portDir;
        options.device = device;
        auto sim = std::make_unique<Simulator>(options);
        std::string error;
        // A port that fails to start ends the program with status 1. Returning destroys the
        // simulators already placed in sims.
        if (!sim->Start(&error)) {
            std::fprintf(stderr, "ergosim: %s: %s\n", port.c_str(), error.c_str());
            return 1;
        }
        // Shows each alias and the pseudo-terminal it points to, with the personality, model and
        // control mode shared by all ports.
        std::printf("%s -> %s (%s, %s, control mode %d)\n", sim->AliasPath().c_str(),
                    sim->DevicePath().c_str(), PersonalityName(device.personality).c_str(),
                    device.model.c_str(), device.controlMode);
        sims.push_back(std::move(sim));
    }
    std::fflush(stdout);

    // Counts, per simulator, how many log entries have already been printed.
    std::vector<size_t> printed(sims.size(), 0);
    bool stdinOpen = true;
    // Holds bytes from standard input that do not yet form a complete line.
    std::string pending;
    for (;;) {
        // The 100 ms timeout makes the loop print new log entries at least that often, even when
        // no signal or input arrives. Once standard input is closed, only the signal descriptor is
        // polled.
        std::array<pollfd, 2> fds{{{signalFd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}}};
        ::poll(fds.data(), stdinOpen ? 2 : 1, 100);
        if (fds[0].revents & POLLIN) {
            signalfd_siginfo info{};
            // Only a complete siginfo record is acted on. SIGUSR1 power-cycles every simulator,
            // and every other signal in the set leaves the loop.
            if (::read(signalFd, &info, sizeof info) == sizeof info) {
                if (info.ssi_signo == SIGUSR1) {
                    for (auto &s : sims)
                        s->PowerCycle();
                    std::printf("power-cycled\n");
                } else {
                    break;
                }
            }
        }
        // POLLHUP is included because a closed pipe or terminal reports hangup. The read then
        // returns 0 and standard input stops being polled.
        if (stdinOpen && (fds[1].revents & (POLLIN | POLLHUP))) {
            char buffer[512];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                stdinOpen = false;  // keep running until a signal (background use)
            } else {
                // Input is split on '\n' only. A trailing "\r" from CRLF input is skipped as
                // whitespace by the stream parsing in Control, and an unfinished line waits in
                // pending for the next read.
                pending.append(buffer, size_t(n));
                size_t nl;
                bool quit = false;
                // Stops at a quit command, leaving any later lines in the same read unexecuted.
                while (!quit && (nl = pending.find('\n')) != std::string::npos) {
                    const std::string line = pending.substr(0, nl);
                    pending.erase(0, nl + 1);
                    quit = !Control(line, sims);
                }
                if (quit)
                    break;
            }
        }
        // Copies each log and prints only the entries past the count already shown.
        if (!quiet) {
            for (size_t i = 0; i < sims.size(); ++i) {
                const std::vector<LogEntry> log = sims[i]->Log();
                // If a log has become shorter than what was printed, printing starts over from its
                // first entry.
                if (log.size() < printed[i])
                    printed[i] = 0;
                for (; printed[i] < log.size(); ++printed[i])
                    std::printf("%s %10.1f ms  %s\n", sims[i]->PortName().c_str(), log[printed[i]].ms,
                                Printable(log[printed[i]].bytes).c_str());
            }
        }
        std::fflush(stdout);
    }
    sims.clear();  // stops the threads and removes the aliases
    return 0;
}
