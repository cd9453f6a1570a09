// The service-console dialogue fed with arbitrary reads: the input is split at 0xFF
// bytes into what one read of the port returned, pass after pass.
// What it sends, reports and ends in is compared with the dialogue rules written out
// plainly below, including the documented bound on what it keeps of the console's text.
#include "FuzzSupport.h"

#include "core/AnsiText.h"
#include "ergometer/TorvanCmdDialogue.h"

#include <QList>

#include <string>
#include <vector>

namespace {

struct Recorder : TorvanCmdDialogue::Output
{
    std::vector<std::string> events;
    void Send(std::string_view bytes) override { events.push_back("send " + std::string(bytes)); }
    void ErgometerFound() override { events.push_back("found"); }
    void CommandTypeRead(int32_t type) override { events.push_back("type " + std::to_string(type)); }
};

struct Model
{
    int32_t state = 0;
    int32_t commandType = -1;
    std::string buffer;
    std::vector<std::string> events;

    void Pass(const std::string &read)
    {
        if (read.find("[c") != std::string::npos) {
            state = 1;
            events.push_back("found");
            events.push_back("send \x1b[?1;");
        }
        const std::string r = TrimAnsiString(read);
        if (state == 1 && r.find('>') != std::string::npos) {
            buffer.clear();
            events.push_back("send env cmdtype\n\r");
            state = 2;
        }
        buffer += r;
        const size_t p = buffer.find("cmdtype=");
        if (p != std::string::npos) {
            const size_t at = p + 8;
            commandType = at < buffer.size() && buffer[at] >= '0' && buffer[at] <= '9' ? buffer[at] - '0' : -1;
            events.push_back("type " + std::to_string(commandType));
            if (commandType != -1) {
                buffer.clear();
                state = 3;
            }
        }
        if (buffer.size() > TorvanCmdDialogue::BufferLimit)
            buffer = buffer.substr(buffer.size() - TorvanCmdDialogue::BufferLimit);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> reads = FuzzSupport::Bytes(data, size).split('\xFF');
    Recorder output;
    TorvanCmdDialogue dialogue(output);
    Model model;
    for (const QByteArray &read : reads) {
        const std::string bytes = read.toStdString();
        dialogue.Feed(bytes);
        model.Pass(bytes);
        FUZZ_CHECK(output.events == model.events);
        FUZZ_CHECK(dialogue.GetState() == model.state);
        FUZZ_CHECK(dialogue.GetCommandType() == model.commandType);
        FUZZ_CHECK(dialogue.Buffer().size() <= TorvanCmdDialogue::BufferLimit);
    }
    return 0;
}
