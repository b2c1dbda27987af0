// A panel of a ribbon category: large buttons, separators and columns of small elements (labels,
// check boxes, sliders), with the panel's name below them. Every element shows one command.
#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class CRibbonSlider;
class QAction;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

class CRibbonPanel : public QWidget {
    Q_OBJECT

public:
    CRibbonPanel(const QString& name, QWidget* parent = nullptr);

    QString GetName() const { return m_name; }

    // A large button: the command's icon over its text; a command with a menu drops it down.
    QToolButton* AddLargeButton(QAction* command);
    void AddSeparator();
    // Small elements stack in columns of three.
    // A label shows its own text; several labels may share one command.
    QLabel* AddLabel(QAction* command, const QString& text);
    QCheckBox* AddCheckBox(QAction* command);
    CRibbonSlider* AddSlider(QAction* command, int width);

    // The commands of the elements in their order (a separator gives none).
    QList<QAction*> GetElementCommands() const { return m_commands; }

    void SetBorderColor(const QColor& color);

    // Shows the large buttons small (icon beside one line of text, three to a column), as a
    // ribbon reduces its panels when the window is too narrow for them; the other elements and
    // the order stay.
    void SetSmall(bool small);
    bool IsSmall() const { return m_small; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* SmallColumn();

    QString m_name;
    QHBoxLayout* m_elements;
    QVBoxLayout* m_column = nullptr;
    int m_columnCount = 0;
    QList<QAction*> m_commands;
    // The row's parts in their order: a large button, a separator or a column of small elements.
    struct Part {
        QToolButton* button;
        QWidget* separator;
        QVBoxLayout* column;
    };
    QList<Part> m_parts;
    bool m_small = false;
    QColor m_border = QColor(0xA5ACB5);
};
