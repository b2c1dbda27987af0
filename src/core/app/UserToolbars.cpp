// The user's toolbars and their place in the profile: "UserToolbars/Toolbar<index>/Name" and
// ".../Commands", the command ids joined by commas.
#include "core/app/UserToolbars.h"

#include "core/app/RibbonDefinition.h"

#include <QSettings>
#include <QStringList>

#include <algorithm>

namespace {

// Save removes this whole group before it writes, so every key under it belongs to the toolbars
// alone, and any other key placed here is lost at the next save.
constexpr char kGroup[] = "UserToolbars";

// For index 3 and "Name" this gives "Toolbar3/Name", read relative to the group the caller has
// begun.
QString ToolbarKey(int index, const char* field) {
    return QStringLiteral("Toolbar%1/%2").arg(index).arg(QLatin1String(field));
}

bool IsToolbarCommand(int id) {
    // The whole id list is rebuilt on each call, so checking the commands of one toolbar during
    // Load walks the ribbon definition once per command.
    const std::vector<int> ids = ToolbarCommandIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

// The login button's id is collected first, then the id of every label and slider in every panel.
// erase_if then drops each ribbon id found among them, so an id shared by a button and a label is
// dropped too.
std::vector<int> ToolbarCommandIds() {
    std::vector<int> notButtons{RibbonDefinition().loginButton.id};
    for (const CRibbonCategoryDef& category : RibbonDefinition().categories)
        for (const CRibbonPanelDef& panel : category.panels)
            for (const CRibbonElementDef& element : panel.elements)
                if (element.kind == CRibbonElementKind::Label || element.kind == CRibbonElementKind::Slider)
                    notButtons.push_back(element.id);
    std::vector<int> ids = RibbonCommandIds();
    std::erase_if(ids, [&notButtons](int id) {
        return std::find(notButtons.begin(), notButtons.end(), id) != notButtons.end();
    });
    return ids;
}

// The pointer points into m_toolbars, so Create, Remove and Load can leave it dangling.
const CUserToolbar* CUserToolbars::Find(int index) const {
    const auto found = std::find_if(m_toolbars.begin(), m_toolbars.end(),
                                    [index](const CUserToolbar& toolbar) { return toolbar.index == index; });
    return found == m_toolbars.end() ? nullptr : &*found;
}

CUserToolbar* CUserToolbars::FindMutable(int index) {
    // Casting away const is valid here because this object is non-const and Find only returns
    // elements of m_toolbars.
    return const_cast<CUserToolbar*>(Find(index));
}

// With toolbars at 0, 1 and 3 this returns 2, so gaps left by Remove are filled before any higher
// index is used.
int CUserToolbars::FreeIndex() const {
    for (int index = 0; index < kMaxToolbars; ++index)
        if (!Find(index))
            return index;
    return -1;
}

int CUserToolbars::Create(const QString& name) {
    const int index = FreeIndex();
    if (index < 0)
        return -1;
    CUserToolbar toolbar;
    toolbar.index = index;
    toolbar.name = name.trimmed().isEmpty() ? QStringLiteral("Toolbar %1").arg(index + 1) : name.trimmed();
    // Inserting before the first toolbar with a higher index keeps m_toolbars sorted by index, as
    // Toolbars() promises. For example, with 0, 1 and 3 present, a new 2 goes in before 3.
    const auto at = std::find_if(m_toolbars.begin(), m_toolbars.end(),
                                 [index](const CUserToolbar& other) { return other.index > index; });
    m_toolbars.insert(at, std::move(toolbar));
    return index;
}

bool CUserToolbars::Rename(int index, const QString& name) {
    CUserToolbar* toolbar = FindMutable(index);
    if (!toolbar || name.trimmed().isEmpty())
        return false;
    toolbar->name = name.trimmed();
    return true;
}

bool CUserToolbars::Remove(int index) {
    // erase_if returns the count it removed. Indexes are unique, so that count is 0 or 1.
    return std::erase_if(m_toolbars,
                         [index](const CUserToolbar& toolbar) { return toolbar.index == index; }) > 0;
}

bool CUserToolbars::AddCommand(int index, int id) {
    CUserToolbar* toolbar = FindMutable(index);
    // An unknown toolbar, an id outside ToolbarCommandIds and a duplicate are all refused, so each
    // command appears at most once per toolbar.
    if (!toolbar || !IsToolbarCommand(id) ||
        std::find(toolbar->commands.begin(), toolbar->commands.end(), id) != toolbar->commands.end())
        return false;
    toolbar->commands.push_back(id);
    return true;
}

bool CUserToolbars::RemoveCommand(int index, int id) {
    CUserToolbar* toolbar = FindMutable(index);
    // std::erase returns the count it removed, so this is false when the toolbar is missing or the
    // id is not on it.
    return toolbar && std::erase(toolbar->commands, id) > 0;
}

void CUserToolbars::Load(QSettings& settings) {
    m_toolbars.clear();
    settings.beginGroup(QLatin1String(kGroup));
    // Only the keys for Toolbar0 to Toolbar9 are read. Because the indexes ascend, push_back keeps
    // m_toolbars sorted.
    for (int index = 0; index < kMaxToolbars; ++index) {
        const QString name = settings.value(ToolbarKey(index, "Name")).toString().trimmed();
        if (name.isEmpty())
            continue;
        CUserToolbar toolbar;
        toolbar.index = index;
        toolbar.name = name;
        // The toolbar is pushed before its commands are read, because AddCommand finds it by
        // index.
        m_toolbars.push_back(std::move(toolbar));
        // Take "32872, x,32872,,32951" as an example. Splitting and skipping empty parts gives
        // "32872", " x", "32872" and "32951". " x" is not a number and is skipped, the second
        // 32872 is refused as a duplicate, and 32951 is kept only if ToolbarCommandIds holds it.
        const QStringList ids = settings.value(ToolbarKey(index, "Commands"))
                                    .toString()
                                    .split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& text : ids) {
            bool number = false;
            const int id = text.trimmed().toInt(&number);
            if (number)
                AddCommand(index, id);
        }
    }
    settings.endGroup();
}

void CUserToolbars::Save(QSettings& settings) const {
    // Clearing the group first means a removed toolbar's keys cannot survive and come back at the
    // next Load.
    settings.remove(QLatin1String(kGroup));
    settings.beginGroup(QLatin1String(kGroup));
    for (const CUserToolbar& toolbar : m_toolbars) {
        QStringList ids;
        for (int id : toolbar.commands)
            ids << QString::number(id);
        // Each toolbar is keyed by its own index, not its position in the vector, so gaps such as
        // 0 and 3 survive a save and load.
        settings.setValue(ToolbarKey(toolbar.index, "Name"), toolbar.name);
        settings.setValue(ToolbarKey(toolbar.index, "Commands"), ids.join(QLatin1Char(',')));
    }
    settings.endGroup();
}
