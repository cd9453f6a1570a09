#include "app/ApplicationSeams.h"

#include "app/AudioBeeper.h"
#include "core/TextCtrl.h"
#include "screens/TorvanCmdCtrl.h"
#include "testengine/TestEnvironment.h"
#include "widgets/TFadeThread.h"
#include "widgets/TPromptForm.h"


namespace {

// The test's question in a prompt dialog over the dimmed screen; the caller waits while
// the application goes on processing its messages (timer ticks included).
class DialogTestPrompt final : public TestPrompt
{
public:
    int32_t Ask(const std::string &context, const std::string &key) override
    {
        QString text;
        try {
            text = TextCtrl::Instance().GetText(QString::fromStdString(context), QString::fromStdString(key));
        } catch (const TextCtrl::EContextNotFound &) {
            // A language file without the block still gets a question the user can answer.
            text = QString::fromStdString(key);
        }
        return ShowPolledPrompt(text);
    }
};

class DialogControlModeTool final : public ControlModeTool
{
public:
    void Run(int32_t portNumber) override
    {
        TorvanCmdCtrl tool(portNumber);
        tool.ShowDialog();
    }
};

} // namespace

ApplicationSeams::ApplicationSeams(QWidget *mainWindow)
{
    TFadeThread::SetMainWindow(mainWindow);
    TestEnvironment environment = TestEnvironment::Process();
    environment.Prompt = std::make_shared<DialogTestPrompt>();
    environment.ControlMode = std::make_shared<DialogControlModeTool>();
    environment.Beep = std::make_shared<AudioBeeper>();
    TestEnvironment::SetProcess(std::move(environment));
}

ApplicationSeams::~ApplicationSeams()
{
    // The beeper's audio objects go while the application object still exists.
    TestEnvironment::SetProcess(TestEnvironment{TestEnvironment::Process().Bikes, nullptr, nullptr, nullptr});
    TFadeThread::SetMainWindow(nullptr);
}
