// CMainToolBar: toolbar 128 of the main frame. Fifteen positions: connection manager (32779),
// connect/disconnect (32781), waveform display (32771), save waveforms (57603), a separator,
// zoom in (32773), zoom out (32774), centre (32776), automatic centring (32912), then
// separators, position 10 holding the read-only box 101 (200 pixels wide) and position 13 the
// read-only box 102 (350 pixels wide). Icons are drawn by the program. GUI thread only.
#pragma once

#include <QIcon>
#include <QLineEdit>
#include <QToolBar>
#include <functional>

class CMainToolBar : public QToolBar {
    Q_OBJECT

  public:
    static constexpr int kTimeBoxId = 101;
    static constexpr int kInfoBoxId = 102;
    static constexpr int kTimeBoxWidth = 200;
    static constexpr int kInfoBoxWidth = 350;
    // The button commands in toolbar order; 0 stands for a separator.
    static constexpr int kButtons[] = {32779, 32781, 32771, 57603, 0, 32773, 32774, 32776, 32912};

    explicit CMainToolBar(QWidget* parent = nullptr);

    // Fills the toolbar with the actions that `actionFor` gives for the button commands, then
    // the separators and the two read-only boxes.
    void LoadButtons(const std::function<QAction*(int)>& actionFor);
    // Makes the read-only boxes 101 and 102 (`AddToolbarTextBoxes`); false when the toolbar has
    // not got its fifteen positions.
    bool AddToolbarTextBoxes();

    QLineEdit* timeBox() const { return timeBox_; }
    QLineEdit* infoBox() const { return infoBox_; }

    // The program's own icon for a toolbar command (an empty icon for others).
    static QIcon commandIcon(int id);

  private:
    QLineEdit* makeBox(int id, int width);

    QLineEdit* timeBox_ = nullptr;
    QLineEdit* infoBox_ = nullptr;
    bool loaded_ = false;
};
