#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <chrono>
#include <string>
#include <string_view>

// The far end of a pseudo-terminal, standing in for a device in the serial-port
// tests. It keeps a slave descriptor of its own open so that the program's closes
// never hang the line up, as a real serial line would not be.
class PtyPeer
{
public:
    PtyPeer();
    ~PtyPeer();

    PtyPeer(const PtyPeer &) = delete;
    PtyPeer &operator=(const PtyPeer &) = delete;

    const std::string &SlavePath() const { return m_slavePath; }
    int HeldSlave() const { return m_slave; }

    void Send(std::string_view bytes);
    // What arrives within the given time.
    std::string Receive(std::chrono::milliseconds within);
    // Closes both ends the peer holds: the program's side sees a hang-up.
    void HangUp();

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

// Points TORVAN_PORT_DIR at a folder of its own for the lifetime of the object.
class ScopedPortDir
{
public:
    ScopedPortDir();
    ~ScopedPortDir();

    std::string Path() const;
    // COMn -> device as a symlink, the way the simulator publishes itself.
    void Link(const std::string &name, const std::string &device) const;
    // COMn as a small file holding a path.
    void WriteAliasFile(const std::string &name, const std::string &device) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};
