/*
 * Gives each command id one shared QAction and ties it to a function that runs the command and one
 * that describes its state. A trigger goes to execute, which brings the state up to date and then
 * runs the handler. Both refresh overloads and the menu hook push the same state into actions
 * through apply. The maps share their keys but fill independently, so handlers may be registered
 * before or after the action exists.
 */
#include "platform/ui/command_router.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "platform/ui/message_service.h"
#include "platform/ui/qt_text.h"

namespace ui {
namespace {}  // namespace

CommandRouter::CommandRouter(QObject* parent) : QObject(parent) {}

CommandRouter::~CommandRouter() = default;

QAction* CommandRouter::action(int id) {
    // The reference points into the map, so the assignment below stores the new action. A std::map
    // keeps it valid even if an update handler run by apply creates further actions.
    QAction*& a = actions_[id];
    if (a == nullptr) {
        a = new QAction(this);
        a->setData(id);
        const std::string_view prompt = stringText(id);
        if (!prompt.empty()) {
            // "Open a file\nOpen" gives the status tip "Open a file" and the tool tip "Open".
            // Without a newline, substr takes the whole string.
            const std::size_t newline = prompt.find('\n');
            a->setStatusTip(qs(prompt.substr(0, newline)));
            if (newline != std::string_view::npos) a->setToolTip(qs(prompt.substr(newline + 1)));
        }
        connect(a, &QAction::triggered, this, [this, id] { execute(id); });
        apply(id, a);
    }
    return a;
}

QAction* CommandRouter::action(int id, std::string_view menuText) {
    QAction* a = action(id);
    a->setText(qs(menuText));
    return a;
}

void CommandRouter::onCommand(int id, std::function<void()> handler) {
    commands_[id] = std::move(handler);
    refresh(id);
}

void CommandRouter::onUpdate(int id, std::function<void(CommandUi&)> handler) {
    updates_[id] = std::move(handler);
    refresh(id);
}

bool CommandRouter::execute(int id) {
    refresh(id);
    const auto handler = commands_.find(id);
    if (handler == commands_.end()) return false;
    const auto a = actions_.find(id);
    if (a != actions_.end() && !a->second->isEnabled()) return false;
    if (a == actions_.end()) {
        // No action yet: ask the update handler directly.
        CommandUi ui(id);
        const auto update = updates_.find(id);
        if (update != updates_.end()) update->second(ui);
        if (ui.enabled() == false) return false;
    }
    // Runs a copy, so a handler that registers its own id again does not destroy the function
    // being executed.
    const std::function<void()> run = handler->second;
    run();
    return true;
}

void CommandRouter::refresh() {
    for (const auto& [id, a] : actions_) apply(id, a);
}

void CommandRouter::refresh(int id) {
    const auto it = actions_.find(id);
    if (it != actions_.end()) apply(id, it->second);
}

void CommandRouter::attachMenu(QMenu* menu) {
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        for (QAction* a : menu->actions()) {
            bool ok = false;
            const int id = a->data().toInt(&ok);
            // The pointer comparison keeps out foreign actions whose data merely happens to equal
            // a command id.
            if (ok && actions_.count(id) != 0 && actions_.at(id) == a) apply(id, a);
        }
    });
}

void CommandRouter::apply(int id, QAction* a) {
    CommandUi ui(id);
    const auto update = updates_.find(id);
    if (update != updates_.end()) update->second(ui);
    // An explicit enable() wins; otherwise the command is enabled exactly when it has a command
    // handler.
    a->setEnabled(ui.enabled().value_or(commands_.count(id) != 0));
    // A menu shows a checked item's icon sunken instead of its mark: an item with a mark state
    // shows the mark, as the original's menus do (the toolbar keeps the icon).
    if (ui.radio() || ui.check()) a->setIconVisibleInMenu(false);
    if (ui.radio()) {
        // Menus draw a bullet for an action of an exclusive group; an optional one lets the
        // handler clear the mark again.
        if (a->actionGroup() == nullptr) {
            // The action owns its group. Each radio action has a group to itself, so clearing the
            // others is up to their update handlers.
            auto* group = new QActionGroup(a);
            group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            group->addAction(a);
        }
        a->setCheckable(true);
        a->setChecked(*ui.radio());
    } else if (ui.check()) {
        a->setCheckable(true);
        a->setChecked(*ui.check() != 0);
    }
    if (ui.text()) a->setText(qs(*ui.text()));
}

}  // namespace ui
