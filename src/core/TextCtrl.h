#pragma once

#include <QString>

#include <stdexcept>

class QWidget;

// The translated texts of the user interface. The language file is kept as one text and
// every lookup searches it for a context block and a key entry; there is no parsed tree.
// A file looks like this (the attribute's name is not looked at):
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <TorvanQX9Translation>
//     <Control name="SettingsForm">
//       <UnitsLabel>Units</UnitsLabel>
//     </Control>
//   </TorvanQX9Translation>
//
// Entries are taken raw: no entity decoding, no trimming.
class TextCtrl
{
public:
    // The file lacks the root name "TorvanQX9Translation".
    class EInvalidFile : public std::runtime_error
    {
    public:
        EInvalidFile();
    };

    // The loaded texts have no block for the context; what() names the context as passed in.
    class EContextNotFound : public std::runtime_error
    {
    public:
        explicit EContextNotFound(const QString &context);
    };

    static TextCtrl &Instance();

    TextCtrl() = default;

    // Reads the whole file (UTF-8 when its first line holds "UTF-8", otherwise one
    // character per byte). Returns false when the file cannot be opened: the old texts
    // stay but every lookup gives "" until a later load opens a file. Throws
    // EInvalidFile when the root name is missing; the file's content is kept then.
    bool LoadFile(const QString &fileName);

    // The text of the entry <key>...</key> in the block of the context (cut at its
    // first '_'); "" when the block has no such entry or the last load failed.
    // Throws EContextNotFound when the context is missing.
    QString GetText(const QString &context, const QString &key) const;

    // Sets the widget's caption to GetText(context, widget's objectName()): a label's or
    // button's text, a group box's title, any other widget's window title. Does nothing
    // after a failed load or for a null widget. Lives in torvan_core_ui (Qt Widgets).
    void TranslateControl(const QString &context, QWidget *control) const;

    bool LoadFailed() const { return m_loadFailed; }

private:
    QString m_text;
    bool m_loadFailed = false;
};
