// Compound document files: paths, entries and streams over an in-memory tree.
#include "core/report/excel/CompoundFile.h"

#include "core/report/excel/CompoundImage.h"

#include <QStringList>

#include <algorithm>

namespace YCompoundFiles {

namespace {

const QChar kSeparator = QLatin1Char('\\');

// Splits at the last separator: the directory part (empty for the current directory) and the
// last part.
void SplitPath(const QString& path, QString& directoryPart, QString& lastPart) {
    const qsizetype cut = path.lastIndexOf(kSeparator);
    if (cut < 0) {
        directoryPart.clear();
        lastPart = path;
    } else {
        // The directory part keeps the trailing separator: "\A\B" splits into "\A\" and "B", and
        // "\" alone into "\" and "". A path with no separator gives an empty directory part, which
        // WalkTo treats as the current directory.
        directoryPart = path.left(cut + 1);
        lastPart = path.mid(cut + 1);
    }
}

CompoundFile::PropertyTree* FindChild(CompoundFile::PropertyTree* node, const QString& name) {
    // A linear search that returns the first child whose name matches under CompareNames, so upper
    // and lower case count as the same name.
    for (auto& child : node->m_children)
        if (CompoundFile::CompareNames(child->m_entry.m_name, name) == 0)
            return child.get();
    return nullptr;
}

std::unique_ptr<CompoundFile::PropertyTree> NewRoot() {
    auto root = std::make_unique<CompoundFile::PropertyTree>();
    root->m_entry.m_name = QStringLiteral("Root Entry");
    root->m_entry.m_type = CompoundFile::kRoot;
    return root;
}

// Hangs a new entry under `parent` and records it in `made`, so that a failed change can take
// it out again.
CompoundFile::PropertyTree* AddChild(CompoundFile::PropertyTree* parent, const QString& name,
                                     CompoundFile::EntryType type,
                                     std::vector<CompoundFile::PropertyTree*>& made) {
    auto entry = std::make_unique<CompoundFile::PropertyTree>();
    entry->m_parent = parent;
    entry->m_entry.m_name = name;
    entry->m_entry.m_type = type;
    made.push_back(entry.get());
    parent->m_children.push_back(std::move(entry));
    // The parent's vector owns the node; the returned raw pointer stays valid because moving a
    // unique_ptr does not move the node it points to.
    return parent->m_children.back().get();
}

} // namespace

CompoundFile::CompoundFile() = default;

CompoundFile::~CompoundFile() {
    CloseStorage();
}

int CompoundFile::CompareNames(const QString& a, const QString& b) {
    // Length decides first, so "B" sorts before "AA". Equal lengths compare UTF-16 units one by
    // one after upper-casing, giving -1, 0 or 1.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].toUpper().unicode();
        const char16_t y = b[i].toUpper().unicode();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool CompoundFile::CreateStorage(const QString& fileName) {
    CloseStorage();
    m_file.Create(fileName);
    m_root = NewRoot();
    m_current = m_root.get();
    // If the first write fails, the storage is closed again, so IsOpen() reports the failure.
    if (!WriteBack())
        CloseStorage();
    return IsOpen();
}

bool CompoundFile::CreateStorage(const QString& fileName, const QString& streamName,
                                 const YExcel::Bytes& data) {
    CloseStorage();
    m_file.Create(fileName);
    m_root = NewRoot();
    m_current = m_root.get();
    std::vector<PropertyTree*> made;
    // The stream is hung under the root without any name check; `made` is filled but never used
    // here.
    AddChild(m_root.get(), streamName, kStream, made)->m_data = data;
    if (!WriteBack())
        CloseStorage();
    return IsOpen();
}

bool CompoundFile::OpenStorage(const QString& fileName, int mode) {
    CloseStorage();
    if (!(mode & BlockFile::kRead) || !m_file.Open(fileName, mode))
        return false;
    auto root = NewRoot();
    // The file is parsed into a fresh root, and only a successful parse replaces m_root, so a
    // failed open leaves no tree.
    if (!CompoundImage::Parse(m_file.Image(), *root)) {
        CloseStorage();
        return false;
    }
    m_root = std::move(root);
    m_current = m_root.get();
    return true;
}

void CompoundFile::CloseStorage() {
    m_file.Close();
    m_current = nullptr;
    m_root.reset();
}

CompoundFile::PropertyTree* CompoundFile::WalkTo(PropertyTree* from, const QString& directoryPath, bool make,
                                                 std::vector<PropertyTree*>& made, int& result) {
    // A leading separator starts the walk at the root; otherwise it starts at `from`. Empty parts
    // are skipped, so "A\\B" walks like "A\B".
    PropertyTree* node = directoryPath.startsWith(kSeparator) ? m_root.get() : from;
    const QStringList parts = directoryPath.split(kSeparator, Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String("."))
            continue;
        // ".." at the root stays at the root.
        if (part == QLatin1String("..")) {
            if (node->m_parent)
                node = node->m_parent;
            continue;
        }
        PropertyTree* child = FindChild(node, part);
        if (child && child->m_entry.m_type == kStorage) {
            node = child;
            continue;
        }
        // An existing entry of that name that is not a storage blocks the path with
        // DUPLICATE_NAME. A missing storage is DIRECTORY_NOT_FOUND unless `make` is set.
        if (child || !make) {
            result = child ? DUPLICATE_NAME : DIRECTORY_NOT_FOUND;
            return nullptr;
        }
        if (part.size() > kMaxNameLength) {
            result = NAME_TOO_LONG;
            return nullptr;
        }
        // Each storage made on the way is recorded in `made`, so the caller can remove it if a
        // later step fails.
        node = AddChild(node, part, kStorage, made);
    }
    result = SUCCESS;
    return node;
}

const CompoundFile::PropertyTree* CompoundFile::FindEntry(const QString& path) const {
    if (!m_root)
        return nullptr;
    if (path == QString(kSeparator))
        return m_root.get();
    QString directoryPart, lastPart;
    SplitPath(path, directoryPart, lastPart);
    std::vector<PropertyTree*> unused;
    int result = SUCCESS;
    // With `make` false, WalkTo adds no node, so this lookup leaves the tree as it was.
    PropertyTree* directory =
        const_cast<CompoundFile*>(this)->WalkTo(m_current, directoryPart, false, unused, result);
    // A path ending in a separator has an empty last part and finds nothing.
    return directory && !lastPart.isEmpty() ? FindChild(directory, lastPart) : nullptr;
}

void CompoundFile::RemoveNodes(const std::vector<PropertyTree*>& nodes) {
    // Newest first: a node made later may hang under one made earlier.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        // Every node in `nodes` was made by AddChild and so has a parent; erasing it also destroys
        // its own subtree.
        auto& siblings = (*it)->m_parent->m_children;
        siblings.erase(std::find_if(siblings.begin(), siblings.end(),
                                    [&](const std::unique_ptr<PropertyTree>& p) { return p.get() == *it; }));
    }
}

int CompoundFile::MakeEntry(const QString& path, EntryType type) {
    if (!m_root || !m_file.CanWrite())
        return WRITE_FAILED;
    QString directoryPart, lastPart;
    SplitPath(path, directoryPart, lastPart);
    std::vector<PropertyTree*> made;
    int result = SUCCESS;
    PropertyTree* directory = WalkTo(m_current, directoryPart, true, made, result);
    if (directory) {
        // The last part is checked only after the walk, so storages made on the way are undone
        // below when it is empty, too long or already used.
        if (lastPart.isEmpty())
            result = NAME_EMPTY;
        else if (lastPart.size() > kMaxNameLength)
            result = NAME_TOO_LONG;
        else if (FindChild(directory, lastPart))
            result = DUPLICATE_NAME;
    }
    if (result != SUCCESS) {
        RemoveNodes(made);
        return result;
    }
    // The new entry goes into `made` too, so a failed write removes it along with any storages
    // made for its path.
    AddChild(directory, lastPart, type, made);
    if (!WriteBack()) {
        RemoveNodes(made);
        CompoundImage::Build(*m_root); // entry fields back to the layout on disk
        return WRITE_FAILED;
    }
    return SUCCESS;
}

int CompoundFile::MakeStream(const QString& path) {
    return MakeEntry(path, kStream);
}

int CompoundFile::MakeDirectory(const QString& path) {
    return MakeEntry(path, kStorage);
}

int CompoundFile::ChangeDirectory(const QString& path) {
    if (!m_root)
        return DIRECTORY_NOT_FOUND;
    std::vector<PropertyTree*> unused;
    int result = SUCCESS;
    // An empty path walks nowhere and keeps the current directory; "\" alone moves to the root.
    PropertyTree* directory = WalkTo(m_current, path, false, unused, result);
    if (!directory)
        return DIRECTORY_NOT_FOUND;
    m_current = directory;
    return SUCCESS;
}

int CompoundFile::WriteStream(const QString& path, const char* data, size_t size) {
    auto* entry = const_cast<PropertyTree*>(FindEntry(path));
    if (!entry || entry->m_entry.m_type != kStream)
        return STREAM_NOT_FOUND;
    // A nonzero size with null data is refused; a size of zero empties the stream.
    if (!m_file.CanWrite() || (size && !data))
        return WRITE_FAILED;
    // The new bytes are swapped in and the old ones kept in `previous`, so a failed write can
    // restore them.
    YExcel::Bytes previous(data, data + size);
    previous.swap(entry->m_data);
    if (!WriteBack()) {
        previous.swap(entry->m_data);
        CompoundImage::Build(*m_root); // entry fields back to the layout on disk
        return WRITE_FAILED;
    }
    return SUCCESS;
}

int CompoundFile::ReadStream(const QString& path, YExcel::Bytes& data) const {
    const PropertyTree* entry = FindEntry(path);
    if (!entry || entry->m_entry.m_type != kStream)
        return STREAM_NOT_FOUND;
    // The caller gets the stream's whole content.
    data = entry->m_data;
    return SUCCESS;
}

int CompoundFile::StreamSize(const QString& path, size_t& size) const {
    const PropertyTree* entry = FindEntry(path);
    if (!entry || entry->m_entry.m_type == kStorage)
        return STREAM_NOT_FOUND;
    // The root entry passes the type check; its size comes from the entry field, which holds the
    // mini stream size as last read or built. Storages are refused.
    size = entry->m_entry.m_type == kStream ? entry->m_data.size() : size_t(entry->m_entry.m_size);
    return SUCCESS;
}

bool CompoundFile::WriteBack() {
    // Build lays out the whole tree anew, and Write replaces the whole file. False when there is
    // no tree or the write fails.
    return m_root && m_file.Write(CompoundImage::Build(*m_root));
}

} // namespace YCompoundFiles
