// Compound document layout: strict reading and dense writing.
#include "core/report/excel/CompoundImage.h"

#include <algorithm>
#include <cstring>

namespace YCompoundFiles {

using YExcel::Bytes;
using YExcel::GetU16;
using YExcel::GetU32;
using YExcel::SetU16;
using YExcel::SetU32;
using Node = CompoundFile::PropertyTree;

namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr size_t kHeaderSlots = 109;
constexpr size_t kEntrySize = 128;
// Streams shorter than the cutoff are stored in these 64-byte units inside the mini stream; Parse
// requires the header's mini shift of 6, which gives this size.
constexpr size_t kMiniSectorSize = 64;
constexpr size_t kSectorSize = 512; // what we write
constexpr uint16_t kMinorVersion = 0x003B;

// Sector access over the image; the last sector may be short and reads as zero-padded.
class Sectors {
public:
    // The header fills the first sectorSize bytes, so sector id starts at byte (id + 1) *
    // sectorSize.
    Sectors(const Bytes& image, size_t sectorSize) : m_image(image), m_size(sectorSize) {
        // Rounds the bytes after the header up to whole sectors. With 512-byte sectors, a
        // 1300-byte image has 788 bytes after the header and counts 2 sectors, the second only 276
        // bytes long. An image no longer than one sector has no sectors.
        m_count = image.size() > sectorSize ? (image.size() - sectorSize + sectorSize - 1) / sectorSize : 0;
        m_claimed.assign(m_count, 0);
    }
    size_t Count() const { return m_count; }
    size_t Size() const { return m_size; }

    // Appends sector `id` to `out`, zero-padded.
    void Append(uint32_t id, Bytes& out) const {
        // Each caller in this file first checks that id is below Count(), through Claim or
        // FollowChain, so offset lies inside the image.
        const size_t offset = (size_t(id) + 1) * m_size;
        // Only the last sector can be short; available is what is left of it, and the resize then
        // pads with zeros so every appended sector is m_size bytes.
        const size_t available = std::min(m_size, m_image.size() - offset);
        out.insert(out.end(), m_image.begin() + offset, m_image.begin() + offset + available);
        out.resize(out.size() + (m_size - available), 0);
    }
    // Marks a sector as used; false when it lies past the file or is used already.
    bool Claim(uint32_t id) {
        // All structures share one set of flags, so a table, directory or stream that reuses
        // another's sector fails here.
        if (id >= m_count || m_claimed[id])
            return false;
        m_claimed[id] = 1;
        return true;
    }
    // One mark per sector: every chain claims its sectors here.
    std::vector<uint8_t>& Claimed() { return m_claimed; }

private:
    const Bytes& m_image;
    size_t m_size;
    size_t m_count = 0;
    std::vector<uint8_t> m_claimed;
};

// Follows a chain through `table`, claiming each sector in `claimed`; false when a link is out of
// range or a sector comes up a second time (which also ends any loop).
bool FollowChain(uint32_t start, const std::vector<uint32_t>& table, std::vector<uint8_t>& claimed,
                 std::vector<uint32_t>& chain) {
    chain.clear();
    // The next id is read from table only after the body has checked that the current id lies
    // within it.
    for (uint32_t id = start; id != CompoundFile::kEndOfChain; id = table[id]) {
        // claimed is sized to the sectors or mini sectors actually present. A claimed id means the
        // chain revisits a sector or overlaps another chain, which turns any cycle into a failure
        // rather than an endless loop.
        if (id >= table.size() || id >= claimed.size() || claimed[id])
            return false;
        claimed[id] = 1;
        chain.push_back(id);
    }
    return true;
}

void AppendEntries(const Bytes& sector, std::vector<uint32_t>& table) {
    // Takes each whole 4-byte little-endian entry, so a 512-byte sector adds 128 entries.
    for (size_t i = 0; i + 4 <= sector.size(); i += 4)
        table.push_back(GetU32(sector.data() + i));
}

// One parsed directory slot. valid stays false when the name length is impossible, and BuildTree
// rejects the file if such a slot is ever reached.
struct RawEntry {
    CompoundFile::Property property;
    bool valid = false;
};

RawEntry ParseEntry(const uint8_t* p, bool version4) {
    RawEntry raw;
    CompoundFile::Property& e = raw.property;
    const uint16_t nameBytes = GetU16(p + 64);
    // The length counts bytes including the terminating null, so it must be even and at most 64
    // (32 UTF-16 units).
    if (nameBytes > 64 || nameBytes % 2)
        return raw;
    // Reads at most nameBytes / 2 - 1 units, leaving out the terminator: a length of 12 gives 5
    // units, and a length of 0 or 2 gives an empty name. It also stops early at a null unit.
    for (size_t i = 0; i + 1 < size_t(nameBytes / 2); ++i) {
        const char16_t unit = GetU16(p + 2 * i);
        if (!unit)
            break;
        e.m_name.append(QChar(unit));
    }
    e.m_type = p[66];
    e.m_colour = p[67];
    e.m_leftSibling = GetU32(p + 68);
    e.m_rightSibling = GetU32(p + 72);
    e.m_child = GetU32(p + 76);
    std::memcpy(e.m_classId.data(), p + 80, 16);
    e.m_stateBits = GetU32(p + 96);
    std::memcpy(e.m_creationTime.data(), p + 100, 8);
    std::memcpy(e.m_modificationTime.data(), p + 108, 8);
    e.m_startSector = GetU32(p + 116);
    // Version-3 writers may leave garbage in the high half of the size.
    e.m_size = version4 ? YExcel::GetU64(p + 120) : GetU32(p + 120);
    raw.valid = true;
    return raw;
}

// Attaches every entry reachable from the root to the tree; each entry may be reached once.
bool BuildTree(const std::vector<RawEntry>& entries, Node& root) {
    // Index 0 is the root itself; it is marked seen so that any link back to it fails.
    std::vector<uint8_t> seen(entries.size(), 0);
    seen[0] = 1;
    // Depth-first walk over an explicit stack of (entry index, parent node) pairs, starting from
    // the root's child.
    std::vector<std::pair<uint32_t, Node*>> pending{{entries[0].property.m_child, &root}};
    while (!pending.empty()) {
        const auto [index, parent] = pending.back();
        pending.pop_back();
        if (index == CompoundFile::kNoEntry)
            continue;
        // An index past the directory, an entry reached a second time (a shared subtree or a
        // cycle), or an unreadable slot rejects the whole file.
        if (index >= entries.size() || seen[index] || !entries[index].valid)
            return false;
        seen[index] = 1;
        const CompoundFile::Property& e = entries[index].property;
        // Only storages and streams may sit below the root, so a linked empty slot or a second
        // root fails.
        if (e.m_type != CompoundFile::kStorage && e.m_type != CompoundFile::kStream)
            return false;
        auto node = std::make_unique<Node>();
        node->m_parent = parent;
        node->m_entry = e;
        node->m_index = index;
        // Left and right siblings share this entry's parent; only a storage's child moves down a
        // level.
        pending.push_back({e.m_leftSibling, parent});
        pending.push_back({e.m_rightSibling, parent});
        if (e.m_type == CompoundFile::kStorage)
            pending.push_back({e.m_child, node.get()});
        // The node lives on the heap, so its address stays fixed after the move and pending pairs
        // can keep pointing at it.
        parent->m_children.push_back(std::move(node));
    }
    return true;
}

// Reads the bytes of every stream below `node`.
bool ReadStreams(Node& node, Sectors& sectors, const std::vector<uint32_t>& fat, const Bytes& miniStream,
                 const std::vector<uint32_t>& miniFat, std::vector<uint8_t>& miniClaimed) {
    std::vector<Node*> pending{&node};
    std::vector<uint32_t> chain;
    while (!pending.empty()) {
        Node* current = pending.back();
        pending.pop_back();
        // Children were attached in stack order. Sorting them by directory index gives each
        // storage a fixed order that follows the file's entry numbers.
        std::sort(current->m_children.begin(), current->m_children.end(),
                  [](const auto& a, const auto& b) { return a->m_index < b->m_index; });
        for (auto& child : current->m_children)
            pending.push_back(child.get());
        // Storages and empty streams own no sectors.
        if (current->m_entry.m_type != CompoundFile::kStream || current->m_entry.m_size == 0)
            continue;
        const uint64_t size = current->m_entry.m_size;
        Bytes& data = current->m_data;
        // Size alone decides where the bytes live: below the cutoff in mini sectors of the mini
        // stream, otherwise in sectors of the file.
        if (size < CompoundFile::kMiniStreamCutoff) {
            // The chain must cover the size: for example, 100 bytes need 2 mini sectors (128
            // bytes).
            if (!FollowChain(current->m_entry.m_startSector, miniFat, miniClaimed, chain) ||
                chain.size() * kMiniSectorSize < size)
                return false;
            for (uint32_t id : chain) {
                const size_t offset = size_t(id) * kMiniSectorSize;
                if (offset + kMiniSectorSize > miniStream.size())
                    return false;
                data.insert(data.end(), miniStream.begin() + offset,
                            miniStream.begin() + offset + kMiniSectorSize);
            }
        } else {
            // These chains claim in the same flags as the table, directory and mini stream, so a
            // stream overlapping any of them fails.
            if (!FollowChain(current->m_entry.m_startSector, fat, sectors.Claimed(), chain) ||
                chain.size() * sectors.Size() < size)
                return false;
            data.reserve(chain.size() * sectors.Size());
            for (uint32_t id : chain)
                sectors.Append(id, data);
        }
        // Cuts off the last sector's padding: 100 bytes read as 128 end up as 100.
        data.resize(size_t(size));
    }
    return true;
}

} // namespace

// Checks the header and gathers the allocation table from the header slots and the extension
// chain. It then reads the directory into a tree, then the mini stream and mini table, and finally
// each stream's bytes. Every structure claims its sectors along the way.
bool CompoundImage::Parse(const Bytes& image, Node& root) {
    // Every image must hold at least a full 512-byte header.
    if (image.size() < kSectorSize || std::memcmp(image.data(), kSignature, 8) != 0)
        return false;
    const uint8_t* h = image.data();
    const uint16_t major = GetU16(h + 26);
    const uint16_t shift = GetU16(h + 30);
    // Offset 28 must hold the byte-order mark 0xFFFE, offset 32 a mini sector shift of 6, and
    // offset 56 the same cutoff this code uses to tell small streams from large ones.
    if (GetU16(h + 28) != 0xFFFE || GetU16(h + 32) != 6 || GetU32(h + 56) != CompoundFile::kMiniStreamCutoff)
        return false;
    // Version 3 must use 512-byte sectors (shift 9) and version 4 4096-byte ones (shift 12); any
    // other pair fails.
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12)))
        return false;
    const size_t sectorSize = size_t(1) << shift;
    // A version-4 header takes a whole 4096-byte sector, so the image must be at least that long.
    if (image.size() < sectorSize)
        return false;
    Sectors sectors(image, sectorSize);
    // 128 table entries per 512-byte sector, or 1024 per 4096-byte one.
    const size_t perSector = sectorSize / 4;

    // Allocation table sectors: the header's slots, then the extension chain.
    const uint32_t tableCount = GetU32(h + 44);
    const uint32_t extensionCount = GetU32(h + 72);
    // Each table or extension sector is a separate sector, so a count larger than the sectors
    // present fails before anything is reserved.
    if (tableCount > sectors.Count() || extensionCount > sectors.Count())
        return false;
    std::vector<uint32_t> tableSectors;
    // Up to 109 table sector numbers sit in the header from offset 76.
    for (size_t i = 0; i < kHeaderSlots && tableSectors.size() < tableCount; ++i)
        tableSectors.push_back(GetU32(h + 76 + 4 * i));
    uint32_t extension = GetU32(h + 68);
    // Each extension sector lists perSector - 1 more table sector numbers and ends with the number
    // of the next extension sector; with 512-byte sectors that is 127 numbers and one link.
    for (uint32_t k = 0; k < extensionCount && tableSectors.size() < tableCount; ++k) {
        // Claiming rejects an extension sector past the file or reached twice, so a looping
        // extension chain fails.
        if (!sectors.Claim(extension))
            return false;
        Bytes block;
        sectors.Append(extension, block);
        for (size_t i = 0; i + 1 < perSector && tableSectors.size() < tableCount; ++i)
            tableSectors.push_back(GetU32(block.data() + 4 * i));
        extension = GetU32(block.data() + 4 * (perSector - 1));
    }
    // The header and the extension chain together must name all tableCount sectors.
    if (tableSectors.size() < tableCount)
        return false;
    std::vector<uint32_t> fat;
    fat.reserve(size_t(tableCount) * perSector);
    // A sector listed twice, or also used as an extension sector, fails its claim here.
    for (uint32_t id : tableSectors) {
        if (!sectors.Claim(id))
            return false;
        Bytes block;
        sectors.Append(id, block);
        AppendEntries(block, fat);
    }
    // Directory.
    std::vector<uint32_t> chain;
    // The directory chain starts at the sector given at offset 48; an empty chain would leave no
    // root entry.
    if (!FollowChain(GetU32(h + 48), fat, sectors.Claimed(), chain) || chain.empty())
        return false;
    const bool version4 = major == 4;
    std::vector<RawEntry> entries;
    for (uint32_t id : chain) {
        Bytes block;
        sectors.Append(id, block);
        for (size_t offset = 0; offset + kEntrySize <= block.size(); offset += kEntrySize)
            entries.push_back(ParseEntry(block.data() + offset, version4));
    }
    const CompoundFile::Property& rootEntry = entries[0].property;
    if (!entries[0].valid || rootEntry.m_type != CompoundFile::kRoot)
        return false;
    root.m_entry = rootEntry;
    root.m_entry.m_name = QStringLiteral("Root Entry");
    root.m_index = 0;
    if (!BuildTree(entries, root))
        return false;

    // Mini stream (the root's chain) and its table.
    Bytes miniStream;
    // The root's start and size describe the mini stream, which is stored as an ordinary chain of
    // regular sectors.
    if (rootEntry.m_size) {
        if (!FollowChain(rootEntry.m_startSector, fat, sectors.Claimed(), chain) ||
            chain.size() * sectorSize < rootEntry.m_size)
            return false;
        for (uint32_t id : chain)
            sectors.Append(id, miniStream);
        // Whole mini sectors only; some writers give the root the exact byte count.
        const size_t rounded =
            (size_t(rootEntry.m_size) + kMiniSectorSize - 1) / kMiniSectorSize * kMiniSectorSize;
        // Trims the stream to whole mini sectors and never grows it: a root size of 100 rounds to
        // 128, so a 512-byte chain is cut to 128 bytes.
        miniStream.resize(std::min(miniStream.size(), rounded));
    }
    std::vector<uint32_t> miniFat;
    const uint32_t miniFatStart = GetU32(h + 60);
    // The header's count of mini table sectors must be the length of their chain: a file where
    // they disagree was cut or patched, and which of the two is right cannot be told.
    const uint32_t miniFatCount = GetU32(h + 64);
    // A start of end-of-chain or free means there is no mini table, and the count must then be 0.
    if (miniFatStart != CompoundFile::kEndOfChain && miniFatStart != CompoundFile::kFreeSector) {
        if (!FollowChain(miniFatStart, fat, sectors.Claimed(), chain) || chain.size() != miniFatCount)
            return false;
        for (uint32_t id : chain) {
            Bytes block;
            sectors.Append(id, block);
            AppendEntries(block, miniFat);
        }
    } else if (miniFatCount != 0) {
        return false;
    }
    // One flag per whole mini sector in the mini stream, so any mini chain pointing past the
    // stream fails in FollowChain.
    std::vector<uint8_t> miniClaimed(miniStream.size() / kMiniSectorSize, 0);
    // Streams are read last, once the mini stream and mini table exist and every structural sector
    // has been claimed.
    return ReadStreams(root, sectors, fat, miniStream, miniFat, miniClaimed);
}

// Numbers the entries and links their siblings, then assigns mini and regular chains and sizes the
// allocation table. It then writes the header, table, extension sectors, directory, mini table and
// stream bytes into one zero-filled buffer.
Bytes CompoundImage::Build(Node& root) {
    // Entries breadth-first; each directory's children in the format's name order.
    std::vector<Node*> order{&root};
    // order grows while this loop runs, so each storage is visited after its parent, and the root
    // ends up at index 0.
    for (size_t i = 0; i < order.size(); ++i) {
        auto& children = order[i]->m_children;
        // stable_sort keeps entries whose names compare equal in their current order.
        std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
            return CompoundFile::CompareNames(a->m_entry.m_name, b->m_entry.m_name) < 0;
        });
        for (auto& child : children)
            order.push_back(child.get());
    }
    for (size_t i = 0; i < order.size(); ++i) {
        // Each entry's number is its place in the breadth-first order; the links below are rebuilt
        // from these numbers.
        order[i]->m_index = uint32_t(i);
        CompoundFile::Property& e = order[i]->m_entry;
        e.m_leftSibling = e.m_rightSibling = e.m_child = CompoundFile::kNoEntry;
        // Every entry is written with colour 1 and no links; the loop below sets only the links
        // this layout needs.
        e.m_colour = 1;
    }
    // A directory names its middle child; the ones before it hang off to the left one after the
    // other, the ones after it to the right: a valid (if unbalanced) search tree.
    for (Node* node : order) {
        auto& c = node->m_children;
        if (c.empty())
            continue;
        // Five sorted children a to e give mid 2. The parent points at c; c's left is b and b's
        // left is a; c's right is d and d's right is e.
        const size_t mid = c.size() / 2;
        node->m_entry.m_child = c[mid]->m_index;
        for (size_t j = 1; j <= mid; ++j)
            c[j]->m_entry.m_leftSibling = c[j - 1]->m_index;
        for (size_t j = mid; j + 1 < c.size(); ++j)
            c[j]->m_entry.m_rightSibling = c[j + 1]->m_index;
    }

    // Small streams into the mini stream.
    std::vector<uint32_t> miniFat;
    std::vector<Node*> bigStreams;
    size_t bigSectors = 0;
    for (Node* node : order) {
        CompoundFile::Property& e = node->m_entry;
        if (e.m_type != CompoundFile::kStream) {
            // Storages get start 0 and size 0; the root's start and size are set after allocation.
            if (e.m_type == CompoundFile::kStorage)
                e.m_startSector = 0, e.m_size = 0;
            continue;
        }
        const size_t size = node->m_data.size();
        // The size comes from the data and overwrites any earlier value.
        e.m_size = size;
        if (size == 0) {
            // An empty stream owns no sectors.
            e.m_startSector = CompoundFile::kEndOfChain;
        } else if (size < CompoundFile::kMiniStreamCutoff) {
            // Each small stream takes a consecutive run of mini sectors. For 150 bytes that is 3;
            // if the mini table already holds 2 entries, the stream starts at 2 with entries 3, 4
            // and end-of-chain.
            const size_t blocks = (size + kMiniSectorSize - 1) / kMiniSectorSize;
            e.m_startSector = uint32_t(miniFat.size());
            for (size_t k = 0; k < blocks; ++k)
                miniFat.push_back(k + 1 < blocks ? uint32_t(miniFat.size() + 1) : CompoundFile::kEndOfChain);
        } else {
            bigStreams.push_back(node);
            // Large streams are only counted here; they get their sectors once the number of table
            // sectors is known.
            bigSectors += (size + kSectorSize - 1) / kSectorSize;
        }
    }
    const size_t miniBytes = miniFat.size() * kMiniSectorSize;
    // Four 128-byte entries fit in each 512-byte sector, and all these counts round up.
    const size_t directorySectors = (order.size() + 3) / 4;
    const size_t miniFatSectors = (miniFat.size() + 127) / 128;
    const size_t miniStreamSectors = (miniBytes + kSectorSize - 1) / kSectorSize;
    const size_t dataSectors = directorySectors + miniFatSectors + miniStreamSectors + bigSectors;
    size_t tableSectors = 1, extensionSectors = 0;
    // Finds the smallest table that can describe every sector, including its own sectors and the
    // extension sectors it needs. For 300 data sectors, 1 table sector covers 128 < 301 and 2
    // cover 256 < 302, while 3 cover 384 ≥ 303, so the answer is 3.
    for (;; ++tableSectors) {
        // Beyond the 109 header slots, each extension sector lists 127 more table sectors.
        extensionSectors = tableSectors > kHeaderSlots ? (tableSectors - kHeaderSlots + 126) / 127 : 0;
        if (tableSectors * 128 >= dataSectors + tableSectors + extensionSectors)
            break;
    }

    // Table sectors come first in the file (sector 0 onward), then the extension sectors; entries
    // past the last allocated sector stay free.
    std::vector<uint32_t> fat(tableSectors * 128, CompoundFile::kFreeSector);
    for (size_t i = 0; i < tableSectors; ++i)
        fat[i] = CompoundFile::kTableSector;
    for (size_t i = 0; i < extensionSectors; ++i)
        fat[tableSectors + i] = CompoundFile::kExtensionSector;
    uint32_t next = uint32_t(tableSectors + extensionSectors);
    // Hands out the next count sectors as one linked run. A count of zero gives end-of-chain, so
    // with no small streams the mini table and mini stream starts are both end-of-chain.
    auto allocate = [&](size_t count) {
        if (count == 0)
            return CompoundFile::kEndOfChain;
        const uint32_t start = next;
        for (size_t k = 0; k < count; ++k, ++next)
            fat[next] = k + 1 < count ? next + 1 : CompoundFile::kEndOfChain;
        return start;
    };
    // This call order fixes the layout: directory, mini table, mini stream, then large streams in
    // breadth-first order.
    const uint32_t directoryStart = allocate(directorySectors);
    const uint32_t miniFatStart = allocate(miniFatSectors);
    const uint32_t miniStreamStart = allocate(miniStreamSectors);
    for (Node* node : bigStreams)
        node->m_entry.m_startSector = allocate((node->m_data.size() + kSectorSize - 1) / kSectorSize);
    // The root's chain is the mini stream, and its size is the whole mini sectors in use.
    root.m_entry.m_startSector = miniStreamStart;
    root.m_entry.m_size = miniBytes;

    // One header block plus every allocated sector. The buffer starts zeroed, so padding, name
    // terminators and unset fields are zero.
    Bytes image((1 + size_t(next)) * kSectorSize, 0);
    auto sector = [&](size_t id) { return image.data() + (id + 1) * kSectorSize; };
    uint8_t* h = image.data();
    std::memcpy(h, kSignature, 8);
    // Version 3 with 512-byte sectors (shift 9), the byte-order mark and 64-byte mini sectors
    // (shift 6).
    SetU16(h + 24, kMinorVersion);
    SetU16(h + 26, 3);
    SetU16(h + 28, 0xFFFE);
    SetU16(h + 30, 9);
    SetU16(h + 32, 6);
    SetU32(h + 44, uint32_t(tableSectors));
    SetU32(h + 48, directoryStart);
    SetU32(h + 56, uint32_t(CompoundFile::kMiniStreamCutoff));
    SetU32(h + 60, miniFatStart);
    SetU32(h + 64, uint32_t(miniFatSectors));
    // Extension sectors follow the table sectors directly, so the first one is numbered
    // tableSectors.
    SetU32(h + 68, extensionSectors ? uint32_t(tableSectors) : CompoundFile::kEndOfChain);
    SetU32(h + 72, uint32_t(extensionSectors));
    for (size_t i = 0; i < kHeaderSlots; ++i)
        SetU32(h + 76 + 4 * i, i < tableSectors ? uint32_t(i) : CompoundFile::kFreeSector);
    for (size_t x = 0; x < extensionSectors; ++x) {
        uint8_t* p = sector(tableSectors + x);
        for (size_t j = 0; j < 127; ++j) {
            // Extension sector x covers table sectors from 109 + 127x onward; its last four bytes,
            // at 508, link to the next extension sector.
            const size_t table = kHeaderSlots + 127 * x + j;
            SetU32(p + 4 * j, table < tableSectors ? uint32_t(table) : CompoundFile::kFreeSector);
        }
        SetU32(p + 508,
               x + 1 < extensionSectors ? uint32_t(tableSectors + x + 1) : CompoundFile::kEndOfChain);
    }
    // Table entry i goes into sector i / 128, since the table sectors start at sector 0.
    for (size_t i = 0; i < fat.size(); ++i)
        SetU32(sector(i / 128) + 4 * (i % 128), fat[i]);

    for (size_t i = 0; i < directorySectors * 4; ++i) {
        uint8_t* p = sector(directoryStart + i / 4) + (i % 4) * kEntrySize;
        // Slots past the last entry stay zero apart from their no-entry links.
        if (i >= order.size()) {
            SetU32(p + 68, CompoundFile::kNoEntry);
            SetU32(p + 72, CompoundFile::kNoEntry);
            SetU32(p + 76, CompoundFile::kNoEntry);
            continue;
        }
        const CompoundFile::Property& e = order[i]->m_entry;
        // Names longer than kMaxNameLength are cut short.
        const qsizetype length = std::min<qsizetype>(e.m_name.size(), CompoundFile::kMaxNameLength);
        for (qsizetype k = 0; k < length; ++k)
            SetU16(p + 2 * k, e.m_name[k].unicode());
        // The byte length counts the terminating null: a 10-character name stores 22.
        SetU16(p + 64, uint16_t((length + 1) * 2));
        p[66] = e.m_type;
        p[67] = e.m_colour;
        SetU32(p + 68, e.m_leftSibling);
        SetU32(p + 72, e.m_rightSibling);
        SetU32(p + 76, e.m_child);
        std::memcpy(p + 80, e.m_classId.data(), 16);
        SetU32(p + 96, e.m_stateBits);
        std::memcpy(p + 100, e.m_creationTime.data(), 8);
        std::memcpy(p + 108, e.m_modificationTime.data(), 8);
        SetU32(p + 116, e.m_startSector);
        // Only the low 32 bits of the size are written, as a version-3 file expects.
        SetU32(p + 120, uint32_t(e.m_size));
    }
    // The last mini table sector is padded with free entries.
    for (size_t i = 0; i < miniFatSectors * 128; ++i)
        SetU32(sector(miniFatStart + i / 128) + 4 * (i % 128),
               i < miniFat.size() ? miniFat[i] : CompoundFile::kFreeSector);
    for (Node* node : order) {
        const CompoundFile::Property& e = node->m_entry;
        if (e.m_type != CompoundFile::kStream || node->m_data.empty())
            continue;
        // Small streams go 64 bytes per mini sector from the start of the mini stream, which is
        // contiguous because allocate gave it one run. Large streams start at their own run.
        uint8_t* target = e.m_size < CompoundFile::kMiniStreamCutoff
                              ? sector(miniStreamStart) + size_t(e.m_startSector) * kMiniSectorSize
                              : sector(e.m_startSector);
        std::memcpy(target, node->m_data.data(), node->m_data.size());
    }
    return image;
}

} // namespace YCompoundFiles
