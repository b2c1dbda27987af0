// The ribbon panel and the binding of its elements to their commands.
#include "gui/widgets/RibbonPanel.h"

#include "gui/widgets/RibbonSlider.h"

#include <QAction>
#include <QActionEvent>
#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionToolButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kSmallRows = 3;
constexpr int kTitleHeight = 18;

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
// Room left and right of a button's text or icon, inside the style's frame.
constexpr int kButtonPadding = 1;

// Large buttons show their text on two lines, broken at the first space, so that every name
// starts at the same height under its icon.
QString TwoLineText(const QString& text) {
    const int space = text.indexOf(QLatin1Char(' '));
    return space < 0 ? text + QLatin1Char('\n')
                     : text.left(space) + QLatin1Char('\n') + text.mid(space + 1).trimmed();
}

int WidestLine(const QFontMetrics& metrics, const QString& text) {
    int width = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        width = std::max(width, metrics.horizontalAdvance(line));
    return width;
}

// A panel button, large (icon over two lines of text) or small (icon beside one line). Its width
// follows its text closely: the style's own tool button adds two spaces of air, which a row of
// twenty-five buttons cannot afford.
class CRibbonButton : public QToolButton {
public:
    CRibbonButton(QAction* command, QWidget* parent) : QToolButton(parent) {
        setDefaultAction(command);
        setAutoRaise(true);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        SetSmall(false);
    }

    void SetSmall(bool small) {
        m_small = small;
        setToolButtonStyle(small ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
        setIconSize(small ? QSize(kSmallIcon, kSmallIcon) : QSize(kLargeIcon, kLargeIcon));
        setSizePolicy(QSizePolicy::Fixed, small ? QSizePolicy::Fixed : QSizePolicy::Expanding);
        ShowText();
        updateGeometry();
    }
    bool IsSmall() const { return m_small; }

    QSize sizeHint() const override {
        const QSize natural = QToolButton::sizeHint();
        QStyleOptionToolButton option;
        initStyleOption(&option);
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
        const int textWidth = WidestLine(fontMetrics(), text());
        int width = m_small ? iconSize().width() + 4 + textWidth : std::max(iconSize().width(), textWidth);
        width += 2 * (frame + kButtonPadding);
        if (popupMode() == QToolButton::MenuButtonPopup)
            width += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
        return {std::min(width, natural.width()), natural.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void actionEvent(QActionEvent* event) override {
        // The command's changes set the button's text back to the command's: show it our way.
        QToolButton::actionEvent(event);
        ShowText();
    }

private:
    void ShowText() {
        if (QAction* command = defaultAction()) {
            const QString shown = m_small ? command->text() : TwoLineText(command->text());
            if (text() != shown)
                setText(shown);
        }
    }

    bool m_small = false;
};

} // namespace

CRibbonPanel::CRibbonPanel(const QString& name, QWidget* parent)
    : QWidget(parent), m_name(name), m_elements(new QHBoxLayout) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 3, 2, kTitleHeight);
    layout->setSpacing(0);
    m_elements->setSpacing(1);
    m_elements->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_elements);
    setObjectName(name);
}

QToolButton* CRibbonPanel::AddLargeButton(QAction* command) {
    // As wide as its text: a ribbon too wide for the window shows panels small, then scrolls,
    // instead of squeezing names.
    auto* button = new CRibbonButton(command, this);
    if (QMenu* menu = command->menu()) {
        button->setPopupMode(QToolButton::MenuButtonPopup);
        // A menu entry's command may move windows under the cursor (Cancel Merge hides the merge
        // window), so the button never hears the mouse leave and stays drawn pressed: once the
        // menu is gone it looks where the cursor really is.
        QObject::connect(menu, &QMenu::aboutToHide, button, [button] {
            QTimer::singleShot(0, button, [button] {
                button->setDown(false);
                if (!button->rect().contains(button->mapFromGlobal(QCursor::pos())))
                    button->setAttribute(Qt::WA_UnderMouse, false);
                button->update();
            });
        });
    }
    m_elements->addWidget(button);
    m_column = nullptr;
    m_commands << command;
    m_parts << Part{button, nullptr, nullptr};
    return button;
}

void CRibbonPanel::AddSeparator() {
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    m_elements->addSpacing(1);
    m_elements->addWidget(line);
    m_elements->addSpacing(1);
    m_column = nullptr;
    m_parts << Part{nullptr, line, nullptr};
}

void CRibbonPanel::SetSmall(bool small) {
    if (small == m_small)
        return;
    m_small = small;
    // The row is laid out anew from the parts in their order: large buttons each on their own, or
    // stacked three to a column as small ones; separators and small columns as they were.
    while (QLayoutItem* item = m_elements->takeAt(0)) {
        if (QLayout* column = item->layout()) {
            bool own = false;
            for (const Part& part : m_parts)
                own = own || part.column == column;
            if (!own) {
                // A column of small buttons of the former arrangement: its buttons stay.
                while (QLayoutItem* inner = column->takeAt(0))
                    delete inner;
                delete column;
            }
            // A column of small elements is put back below.
            continue;
        }
        delete item;
    }
    QVBoxLayout* buttons = nullptr;
    int count = 0;
    for (const Part& part : m_parts) {
        if (part.button) {
            static_cast<CRibbonButton*>(part.button)->SetSmall(small);
            if (!small) {
                m_elements->addWidget(part.button);
                continue;
            }
            if (!buttons || count == kSmallRows) {
                buttons = new QVBoxLayout;
                buttons->setSpacing(0);
                buttons->setContentsMargins(0, 0, 0, 0);
                m_elements->addLayout(buttons);
                count = 0;
            }
            buttons->addWidget(part.button, 0, Qt::AlignLeft);
            ++count;
            continue;
        }
        buttons = nullptr;
        if (part.separator) {
            m_elements->addSpacing(1);
            m_elements->addWidget(part.separator);
            m_elements->addSpacing(1);
        } else if (part.column) {
            m_elements->addLayout(part.column);
        }
    }
    if (buttons)
        buttons->addStretch(1);
    updateGeometry();
}

QVBoxLayout* CRibbonPanel::SmallColumn() {
    if (!m_column || m_columnCount == kSmallRows) {
        m_column = new QVBoxLayout;
        m_column->setSpacing(2);
        m_column->setContentsMargins(2, 2, 2, 2);
        m_column->addStretch(1);
        m_elements->addLayout(m_column);
        m_parts << Part{nullptr, nullptr, m_column};
        m_columnCount = 0;
    }
    ++m_columnCount;
    return m_column;
}

QLabel* CRibbonPanel::AddLabel(QAction* command, const QString& text) {
    auto* label = new QLabel(text, this);
    auto sync = [label, command] { label->setEnabled(command->isEnabled()); };
    connect(command, &QAction::changed, label, sync);
    sync();
    QVBoxLayout* column = SmallColumn();
    column->insertWidget(column->count() - 1, label);
    m_commands << command;
    return label;
}

QCheckBox* CRibbonPanel::AddCheckBox(QAction* command) {
    command->setCheckable(true);
    auto* box = new QCheckBox(command->text(), this);
    box->setFocusPolicy(Qt::NoFocus);
    auto sync = [box, command] {
        const QSignalBlocker block(box);
        box->setEnabled(command->isEnabled());
        box->setChecked(command->isChecked());
    };
    connect(command, &QAction::changed, box, sync);
    // The command decides the mark; the box shows it again at the next update.
    connect(box, &QCheckBox::clicked, command, [command, sync] {
        command->trigger();
        sync();
    });
    sync();
    QVBoxLayout* column = SmallColumn();
    column->insertWidget(column->count() - 1, box);
    m_commands << command;
    return box;
}

CRibbonSlider* CRibbonPanel::AddSlider(QAction* command, int width) {
    auto* slider = new CRibbonSlider(command, width, this);
    QVBoxLayout* column = SmallColumn();
    column->insertWidget(column->count() - 1, slider);
    m_commands << command;
    return slider;
}

void CRibbonPanel::SetBorderColor(const QColor& color) {
    m_border = color;
    update();
}

void CRibbonPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(m_border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 3, 3);
    const QRectF title(frame.left(), frame.bottom() - kTitleHeight + 1, frame.width(), kTitleHeight - 1);
    QColor band = m_border;
    band.setAlpha(60);
    painter.fillRect(title.adjusted(1, 0, -1, -1), band);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(title, Qt::AlignCenter, m_name);
}
