// Menu and toolbar commands by id, with update handlers, as the original framework routes them.
//
// Each command id has one QAction (menu item and toolbar button share it). A command handler
// runs when the action is triggered; an update handler says whether the command is enabled,
// checked (with a check mark or a radio mark), and what its text is. Update handlers run when a
// menu attached with `attachMenu` opens and whenever `refresh()` is called (the program calls it
// from its status timer, so the toolbar follows). A command without a handler is disabled, as on
// the original platform. The status-bar prompt and tool tip of an action come from the string with
// the command's id, "prompt\ntool tip", when the program's string table has one.
// GUI thread only.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class QAction;
class QMenu;

namespace ui {

// What an update handler sets for one command.
class CommandUi {
  public:
    explicit CommandUi(int id) : id_(id) {}
    int id() const { return id_; }

    void enable(bool on = true) { enabled_ = on; }
    void setCheck(int state = 1) { check_ = state; }  // 0 not checked, 1 checked
    // The radio mark (a bullet) instead of the check mark: on or off.
    void setRadio(bool on = true) { radio_ = on; }
    void setText(std::string_view utf8) { text_ = std::string(utf8); }

    std::optional<bool> enabled() const { return enabled_; }
    std::optional<int> check() const { return check_; }
    std::optional<bool> radio() const { return radio_; }
    const std::optional<std::string>& text() const { return text_; }

  private:
    int id_;
    std::optional<bool> enabled_;
    std::optional<int> check_;
    std::optional<bool> radio_;
    std::optional<std::string> text_;
};

class CommandRouter : public QObject {
    Q_OBJECT
  public:
    explicit CommandRouter(QObject* parent = nullptr);
    ~CommandRouter() override;

    // The action of command `id`, created on first use; `menuText` sets its text.
    QAction* action(int id);
    QAction* action(int id, std::string_view menuText);
    bool hasAction(int id) const { return actions_.count(id) != 0; }

    void onCommand(int id, std::function<void()> handler);
    void onUpdate(int id, std::function<void(CommandUi&)> handler);

    // Runs the command's handler when it is enabled (after its update); false otherwise.
    bool execute(int id);
    // Applies every update handler to its action.
    void refresh();
    void refresh(int id);
    // Refreshes the commands of `menu` each time it opens (attach each submenu as well).
    void attachMenu(QMenu* menu);

  private:
    void apply(int id, QAction* action);

    std::map<int, QAction*> actions_;
    std::map<int, std::function<void()>> commands_;
    std::map<int, std::function<void(CommandUi&)>> updates_;
};

}  // namespace ui
