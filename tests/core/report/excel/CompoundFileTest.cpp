// Compound files: streams of every size class read back by us and by xlrd's container reader,
// naming rules, and files damaged in each way the reader must refuse.
#include "core/report/excel/CompoundFile.h"

#include "ExcelTestSupport.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using YCompoundFiles::CompoundFile;
using YExcel::Bytes;
using YExcel::GetU32;
using YExcel::SetU32;

namespace {

// Fills `size` bytes from a linear congruential sequence seeded by `seed` and keeps bits 16 to 23
// of each step, so the same size and seed always give the same bytes and a test can rebuild its
// expected data instead of storing it.
Bytes Pattern(size_t size, uint32_t seed) {
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        data[i] = uint8_t(seed >> 16);
    }
    return data;
}

// Returns the whole file. A failed open is recorded as a test failure, but the function still
// returns whatever readAll gives, so callers check the size before indexing.
Bytes ReadFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    return Bytes(all.begin(), all.end());
}

// ASSERT_TRUE inside a void helper returns only from the helper, so a failed open leaves the file
// unwritten while the calling test keeps running.
void WriteFile(const QString& path, const Bytes& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(data.data()), qint64(data.size()));
}

// Hands the byte vector to WriteStream as a char buffer and returns its result code unchanged.
int Write(CompoundFile& file, const char* path, const Bytes& data) {
    return file.WriteStream(path, reinterpret_cast<const char*>(data.data()), data.size());
}

} // namespace

TEST(CompoundFile, StreamsOfEverySizeReadBackHereAndInXlrd) {
    // Mini stream, the cut-off on both sides, several table sectors, and past 109 table sectors
    // (about 7 MB), where the table needs extension sectors.
    const size_t sizes[] = {0, 1, 100, 4095, 4096, 70000, 7400000};
    const QString folder = MakeTestFolder("cfb-sizes");
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        const QString path = folder + QString("/s%1.bin").arg(size);
        // Seeding with the size gives each file different content, so a stream read back from the
        // wrong file would not match.
        const Bytes data = Pattern(size, uint32_t(size));
        const Bytes other = Pattern(300, 7);
        {
            CompoundFile file;
            ASSERT_TRUE(file.CreateStorage(path));
            ASSERT_EQ(file.MakeStream("Workbook"), CompoundFile::SUCCESS);
            ASSERT_EQ(file.MakeStream("\\Folder\\Inner"), CompoundFile::SUCCESS); // folder made on the way
            ASSERT_EQ(Write(file, "Workbook", data), CompoundFile::SUCCESS);
            ASSERT_EQ(Write(file, "Folder\\Inner", other), CompoundFile::SUCCESS);
        }
        CompoundFile file;
        ASSERT_TRUE(file.OpenStorage(path, 1));
        Bytes back;
        ASSERT_EQ(file.ReadStream("Workbook", back), CompoundFile::SUCCESS);
        EXPECT_TRUE(back == data);
        // The stream was written as "Folder\\Inner" and is read as "\\Folder\\Inner"; from the
        // root, both name the same entry.
        ASSERT_EQ(file.ReadStream("\\Folder\\Inner", back), CompoundFile::SUCCESS);
        EXPECT_TRUE(back == other);
        size_t rootSize = 0;
        // The root entry's size is the size of the mini stream, which holds the streams below 4096
        // bytes.
        ASSERT_EQ(file.StreamSize("\\", rootSize), CompoundFile::SUCCESS);
        // Worked numbers: size 100 rounds up to 128, and the 300-byte second stream rounds up to
        // 320, giving 448. Sizes 0 and 4096 or more add nothing, which leaves 320.
        const size_t small = (size > 0 && size < 4096) ? (size + 63) / 64 * 64 : 0;
        EXPECT_EQ(rootSize, small + 320); // the mini stream holds every small stream in whole blocks

        if (size == 0)
            continue; // xlrd's reader has no notion of an empty stream
        qint64 theirSize = 0;
        QByteArray theirHash;
        QString error;
        // xlrd reads the file on its own, so a layout error that our reader tolerates still fails
        // here.
        ASSERT_TRUE(XlrdStreamDigest(path, "Workbook", theirSize, theirHash, error)) << error.toStdString();
        EXPECT_EQ(theirSize, qint64(size));
        // Compares hex SHA-256 digests instead of bytes, since the helper reports only the size
        // and the digest.
        EXPECT_EQ(theirHash, QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(data.data()),
                                                                 qsizetype(data.size())),
                                                      QCryptographicHash::Sha256)
                                 .toHex());
    }
}

// A 100-byte stream takes two 64-byte mini blocks, so the mini table must chain block 0 to block 1
// and end there, and the root's size must be 128.
TEST(CompoundFile, SmallStreamLayout) {
    const QString path = MakeTestFolder("cfb-layout") + "/small.bin";
    CompoundFile file;
    ASSERT_TRUE(file.CreateStorage(path));
    ASSERT_EQ(file.MakeStream("Workbook"), CompoundFile::SUCCESS);
    ASSERT_EQ(Write(file, "Workbook", Pattern(100, 1)), CompoundFile::SUCCESS);
    // The image is read while `file` is still open, so the checks expect what WriteStream has
    // already left in the file.
    const Bytes image = ReadFile(path);
    ASSERT_GE(image.size(), 512u);
    EXPECT_EQ(YExcel::GetU16(image.data() + 24), 0x003B);
    EXPECT_EQ(GetU32(image.data() + 44), 1u); // one table sector
    // Sector n starts at byte (n + 1) * 512 because the 512-byte header comes first. The header
    // word at 60 names the mini table's sector.
    const uint32_t miniTable = GetU32(image.data() + 60);
    // Guards the reads below: the whole mini table sector must lie inside the image.
    ASSERT_LT((miniTable + 2) * 512, image.size());
    EXPECT_EQ(GetU32(image.data() + (miniTable + 1) * 512), 1u);              // small block 0 -> 1
    EXPECT_EQ(GetU32(image.data() + (miniTable + 1) * 512 + 4), 0xFFFFFFFEu); // block 1 ends
    const CompoundFile::PropertyTree* root = file.Root();
    EXPECT_EQ(root->m_entry.m_size, 128u);
    // The only child, Workbook, starts at mini block 0.
    EXPECT_EQ(root->m_children.at(0)->m_entry.m_startSector, 0u);
}

TEST(CompoundFile, EntryNamesAndPaths) {
    const QString path = MakeTestFolder("cfb-names") + "/names.bin";
    CompoundFile file;
    ASSERT_TRUE(file.CreateStorage(path));
    // A name of 31 characters is accepted, and one more character gives NAME_TOO_LONG.
    const QString name31(31, 'a');
    struct Case {
        QString path;
        bool stream;
        int result;
    } cases[] = {
        {name31, true, CompoundFile::SUCCESS},
        {name31 + "b", true, CompoundFile::NAME_TOO_LONG},
        {"Workbook", true, CompoundFile::SUCCESS},
        {"Workbook", true, CompoundFile::DUPLICATE_NAME},
        {"WORKBOOK", true, CompoundFile::DUPLICATE_NAME}, // names are equal regardless of case
        {"Dir\\", true, CompoundFile::NAME_EMPTY},
        {"Dir", false, CompoundFile::SUCCESS},
        {"Dir\\.\\..\\Dir\\Sub\\Leaf", true, CompoundFile::SUCCESS},
        {"Workbook\\Leaf", true, CompoundFile::DUPLICATE_NAME}, // a stream is no folder
        {QString::fromUtf8("数据"), true, CompoundFile::SUCCESS},
    };
    // All cases run in order on one container. The duplicates depend on the successes before them,
    // and "Workbook\\Leaf" fails because Workbook was made as a stream.
    for (const Case& c : cases)
        EXPECT_EQ(c.stream ? file.MakeStream(c.path) : file.MakeDirectory(c.path), c.result)
            << c.path.toStdString();

    EXPECT_EQ(file.ChangeDirectory("Missing"), CompoundFile::DIRECTORY_NOT_FOUND);
    // From here on, relative paths start at Dir\Sub, which the dotted path above created on the
    // way. In that path "." stays in place and ".." climbs one level.
    ASSERT_EQ(file.ChangeDirectory("Dir\\Sub"), CompoundFile::SUCCESS);
    EXPECT_EQ(Write(file, "Leaf", Pattern(10, 2)), CompoundFile::SUCCESS);
    // WriteStream does not create a missing stream; it reports STREAM_NOT_FOUND instead.
    EXPECT_EQ(Write(file, "Nothing", Pattern(10, 2)), CompoundFile::STREAM_NOT_FOUND);
    Bytes back;
    // Two ".." steps lead from Dir\Sub back to the root.
    EXPECT_EQ(file.ReadStream("..\\..\\Workbook", back), CompoundFile::SUCCESS);
    // A folder cannot be read as a stream.
    EXPECT_EQ(file.ReadStream("\\Dir", back), CompoundFile::STREAM_NOT_FOUND);
    // The same object is closed here and then reopened on the same path.
    file.CloseStorage();

    // Everything survives a reopen; a read-only container refuses changes.
    ASSERT_TRUE(file.OpenStorage(path, 1));
    ASSERT_EQ(file.ReadStream("\\Dir\\Sub\\Leaf", back), CompoundFile::SUCCESS);
    EXPECT_TRUE(back == Pattern(10, 2));
    EXPECT_EQ(file.ReadStream(QString::fromUtf8("\\数据"), back), CompoundFile::SUCCESS);
    // Opened with 1, the container refuses MakeStream, and the next line shows that nothing was
    // added.
    EXPECT_EQ(file.MakeStream("New"), CompoundFile::WRITE_FAILED);
    EXPECT_EQ(file.ReadStream("New", back), CompoundFile::STREAM_NOT_FOUND);
}

TEST(CompoundFile, CreateInMissingFolderIsNotOpen) {
    CompoundFile file;
    // Creating a file in a folder that does not exist fails. The object must then act as closed
    // and report WRITE_FAILED rather than accept streams.
    EXPECT_FALSE(file.CreateStorage(MakeTestFolder("cfb-missing") + "/no/such/folder/x.bin"));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.MakeStream("Workbook"), CompoundFile::WRITE_FAILED);
}

// Each damage breaks one rule of the format; the reader must refuse the file, not crash or loop.
TEST(CompoundFile, DamagedFilesAreRefused) {
    const QString folder = MakeTestFolder("cfb-damaged");
    const QString goodPath = folder + "/good.bin";
    {
        CompoundFile file;
        ASSERT_TRUE(file.CreateStorage(goodPath));
        // Entries: 0 root, 1 Big, 2 Dir, 3 Extra, 4 Dir\Small, 5-7 unused.
        ASSERT_EQ(file.MakeStream("Big"), CompoundFile::SUCCESS);
        ASSERT_EQ(file.MakeStream("Dir\\Small"), CompoundFile::SUCCESS);
        ASSERT_EQ(file.MakeStream("Extra"), CompoundFile::SUCCESS);
        // 5000 bytes is past the 4096 cut-off, so Big takes ten regular sectors (5000 / 512,
        // rounded up), while Small's 200 bytes take four 64-byte mini blocks.
        ASSERT_EQ(Write(file, "Big", Pattern(5000, 3)), CompoundFile::SUCCESS);
        ASSERT_EQ(Write(file, "Dir\\Small", Pattern(200, 4)), CompoundFile::SUCCESS);
    }
    const Bytes good = ReadFile(goodPath);
    // The offsets below are read from the undamaged image, and each damage patches a copy at those
    // fixed positions.
    auto u32 = [&](const Bytes& b, size_t at) { return GetU32(b.data() + at); };
    // The header word at 48 names the directory's first sector, and entry i is the 128 bytes at
    // directory + 128 * i.
    const size_t directory = (u32(good, 48) + 1) * 512;
    auto entry = [&](size_t i) { return directory + 128 * i; };
    // The header word at 76 gives the table's sector, which holds one 4-byte entry per sector of
    // the file.
    const size_t table = (u32(good, 76) + 1) * 512;
    // An entry's first sector is read from its bytes 116 to 119, and the damages below patch its
    // size at 120.
    const uint32_t bigStart = u32(good, entry(1) + 116);
    // The header word at 60 names the mini table's sector, and the word at 64 holds its sector
    // count. Four mini blocks need one table sector, so the cases set the count to 2 and 0 on
    // either side of it.
    const size_t miniTable = (u32(good, 60) + 1) * 512;
    // Small's first mini block. One damage moves it to block 60, far past the four blocks the mini
    // stream holds.
    const uint32_t smallStart = u32(good, entry(4) + 116);

    // Worked numbers for the cases: a size of 5000 + 512 = 5512 needs 11 sectors while Big's chain
    // has 10, and cutting 1024 bytes drops the last two sectors. The entry fields at 68, 72 and 76
    // are the links the case names describe, and entry 6 is one of the unused ones.
    struct Case {
        const char* damage;
        std::function<void(Bytes&)> apply;
    } cases[] = {
        {"signature", [](Bytes& b) { b[0] ^= 1; }},
        {"byte order", [](Bytes& b) { YExcel::SetU16(b.data() + 28, 0xFEFF); }},
        {"sector size", [](Bytes& b) { YExcel::SetU16(b.data() + 30, 10); }},
        {"header only", [](Bytes& b) { b.resize(512); }},
        {"shorter than a header", [](Bytes& b) { b.resize(100); }},
        {"table sector past the file", [](Bytes& b) { SetU32(b.data() + 76, 5000); }},
        {"table count past the file", [](Bytes& b) { SetU32(b.data() + 44, 1000000); }},
        {"directory past the file", [](Bytes& b) { SetU32(b.data() + 48, 900); }},
        {"stream sector past the file", [&](Bytes& b) { SetU32(b.data() + table + 4 * bigStart, 700); }},
        {"chain loops", [&](Bytes& b) { SetU32(b.data() + table + 4 * (bigStart + 3), bigStart + 1); }},
        {"sector used twice", [&](Bytes& b) { SetU32(b.data() + entry(1) + 116, u32(b, 48)); }},
        {"chain shorter than the stream", [&](Bytes& b) { SetU32(b.data() + entry(1) + 120, 5000 + 512); }},
        {"truncated file", [&](Bytes& b) { b.resize(b.size() - 1024); }},
        {"directory loops to itself", [&](Bytes& b) { SetU32(b.data() + entry(1) + 68, 1); }},
        {"directory loops to the root's child",
         [&](Bytes& b) { SetU32(b.data() + entry(4) + 72, u32(b, entry(0) + 76)); }},
        {"directory link past the end", [&](Bytes& b) { SetU32(b.data() + entry(2) + 76, 9999); }},
        {"root is no root", [&](Bytes& b) { b[entry(0) + 66] = 1; }},
        {"unused entry linked", [&](Bytes& b) { SetU32(b.data() + entry(4) + 68, 6); }},
        {"mini chain loops",
         [&](Bytes& b) { SetU32(b.data() + miniTable + 4 * (smallStart + 1), smallStart); }},
        {"mini sector past the mini stream", [&](Bytes& b) { SetU32(b.data() + entry(4) + 116, 60); }},
        {"mini table count above its chain", [](Bytes& b) { SetU32(b.data() + 64, 2); }},
        {"mini table count below its chain", [](Bytes& b) { SetU32(b.data() + 64, 0); }},
        {"name length odd", [&](Bytes& b) { YExcel::SetU16(b.data() + entry(1) + 64, 7); }},
    };
    // Every case starts from a fresh copy of the good image and overwrites the same damaged.bin,
    // so one case's damage never carries into the next.
    for (const Case& c : cases) {
        Bytes damaged = good;
        c.apply(damaged);
        const QString path = folder + "/damaged.bin";
        WriteFile(path, damaged);
        CompoundFile file;
        EXPECT_FALSE(file.OpenStorage(path, 1)) << c.damage;
        // A refused file must also leave the object closed rather than half open.
        EXPECT_FALSE(file.IsOpen()) << c.damage;
    }
    CompoundFile file;
    // Shows that the refusals come from the damage, not from the layout the offsets above assume.
    EXPECT_TRUE(file.OpenStorage(goodPath, 1)); // the undamaged file itself reads
}
