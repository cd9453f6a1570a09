/*
 * Moves the console dialogue on by one read. The raw read is searched for the identification
 * request. The trimmed text is searched for the prompt. A buffer kept across reads is searched for
 * "cmdtype=" and its digit.
 */
#include "ergometer/TorvanCmdDialogue.h"

#include "core/AnsiText.h"

TorvanCmdDialogue::TorvanCmdDialogue(Output &output)
    : m_output(output)
{
}

void TorvanCmdDialogue::Feed(std::string_view read)
{
    // Checked in every state, so a repeated request sets Found again and is answered again.
    if (read.find(IdentifyRequest) != std::string_view::npos) {
        m_state = Found;
        m_output.ErgometerFound();
        m_output.Send(IdentifyAnswer);
    }
    const std::string text = TrimAnsiString(read);

    if (m_state == Found && text.find('>') != std::string::npos) {
        m_buffer.clear();
        m_output.Send(CommandTypeQuery);
        m_state = QuerySent;
    }
    m_buffer += text;

    const size_t mark = m_buffer.find(CommandTypeMark);
    if (mark != std::string::npos) {
        const size_t at = mark + CommandTypeMark.size();
        const char c = at < m_buffer.size() ? m_buffer[at] : '\0';
        // Example: "cmdtype=2" gives 2; "cmdtype=" at the end gives -1 and keeps the buffer, so
        // the next read can bring the digit.
        m_commandType = c >= '0' && c <= '9' ? c - '0' : -1;
        m_output.CommandTypeRead(m_commandType);
        if (m_commandType != -1) {
            m_buffer.clear();
            m_state = CommandTypeRead;
        }
    }
    // Bounded after the search, so a long read is searched whole.
    if (m_buffer.size() > BufferLimit)
        m_buffer.erase(0, m_buffer.size() - BufferLimit);
}

std::string TorvanCmdDialogue::SetCommandTypeLine(int32_t type)
{
    return "env cmdtype=" + std::to_string(type) + "\n\r";
}
