/*
 * Keeps the session's messages as list items, which are the only store: ShowLogMessage escapes a
 * text, splits it and appends the parts, and lines() reads the items back in order.
 */
#include "ftp-tool/ui/peltoftp_view.h"

#include "platform/ui/outside_text.h"
#include "platform/ui/qt_text.h"

CPELTOFTPView::CPELTOFTPView(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("messagePane"));
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// split() keeps empty parts, so two line feeds in a row add an empty item.
void CPELTOFTPView::ShowLogMessage(std::string_view text) {
    // The tool's words with names and replies from the server in them: shown escaped.
    for (const QString& line : ui::shownOutsideText(text).split(QLatin1Char('\n'))) addItem(line);
    scrollToBottom();
}

QString CPELTOFTPView::shownText() const {
    return count() > 0 ? item(count() - 1)->text() : QString();
}

QStringList CPELTOFTPView::lines() const {
    QStringList out;
    for (int i = 0; i < count(); ++i) out << item(i)->text();
    return out;
}
