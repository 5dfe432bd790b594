#include "ftp-tool/ui/peltoftp_view.h"

#include "platform/ui/qt_text.h"

CPELTOFTPView::CPELTOFTPView(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("messagePane"));
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void CPELTOFTPView::ShowLogMessage(std::string_view text) {
    clear();
    insertItem(0, ui::qs(text));
}

QString CPELTOFTPView::shownText() const {
    return count() > 0 ? item(0)->text() : QString();
}
