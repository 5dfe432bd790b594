#include "monitor/ui/sweep_colours.h"

#include <QString>
#include <QStringList>

#include "monitor/core/config/monitor_strings.h"
#include "platform/ui/qt_text.h"

const SweepColours& sweepColours() {
    static const SweepColours colours;
    return colours;
}

QFont monitorFont() {
    const std::string_view face = monitor::monitorString(460);
    const QString family = ui::qs(face);
    static const bool substituted = [&] {
        QFont::insertSubstitutions(family,
                                   {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                                    QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("AR PL UMing CN")});
        return true;
    }();
    (void)substituted;
    QFont font(family);
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
