// The toolbars the user makes of ribbon commands: up to ten, at indexes 0 to 9, each with a name
// and its commands in order. The profile keeps them so that they come back at the next start.
#pragma once

#include <QString>

#include <vector>

class QSettings;

struct CUserToolbar {
    int index = 0;
    QString name;
    std::vector<int> commands;
};

class CUserToolbars {
public:
    static constexpr int kMaxToolbars = 10;

    // In order of index.
    const std::vector<CUserToolbar>& Toolbars() const { return m_toolbars; }
    const CUserToolbar* Find(int index) const;

    // The lowest index without a toolbar; -1 when all ten are taken.
    int FreeIndex() const;
    // A new empty toolbar at the free index, returned; -1 when all ten are taken. An empty name
    // gives "Toolbar <index + 1>".
    int Create(const QString& name);
    // False for an unknown index or a name that is empty once trimmed.
    bool Rename(int index, const QString& name);
    bool Remove(int index);
    // A command goes at the end of the toolbar, once; only the commands of ToolbarCommandIds.
    bool AddCommand(int index, int id);
    bool RemoveCommand(int index, int id);

    // Replaces the set with the one stored; entries out of range, unnamed or for commands that no
    // longer exist are dropped.
    void Load(QSettings& settings);
    void Save(QSettings& settings) const;

private:
    CUserToolbar* FindMutable(int index);

    std::vector<CUserToolbar> m_toolbars;
};

// The ribbon commands a toolbar may carry: every command of the ribbon but its labels and sliders,
// which are no buttons, and the account element, whose text is the signed-in user's number.
std::vector<int> ToolbarCommandIds();
