/*
 * Checks how the text of a link settings file becomes a `LinkSettings` value, or an error whose
 * message gives file, line and column. Most tests pass text to `ParseLinkSettings`, built with
 * `TomlBuilder` where the text is sound and written out literally where line and column matter.
 * The tests of absent or unreadable files go through `LoadLinkSettings` with a path. The last
 * parameterized suite takes parsed settings one step further, into `ReadingRange`, which compares
 * the file's bounds with limits known only after parsing. No test opens a network connection.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "plant/LinkSettings.h"
#include "tests/support/OddFiles.h"
#include "tests/support/TomlBuilder.h"

namespace {

using plant::LinkSettings;
using plant::ModbusSettings;
using plant::ParseLinkSettings;

using testing_support::TomlBuilder;

// Sound settings that link to the Modbus plant at "plc"; the keys set next go to [modbus].
TomlBuilder& ModbusAtPlc(TomlBuilder& toml) {
    // Hands back the builder it was given rather than a copy, so the caller's `toml` must outlive
    // the chain. `[modbus]` is left as the current table.
    return toml.Set("link", "modbus").Table("modbus").Set("host", "plc");
}

// The file name is only a label here: the text comes from the builder, and the name shows up as
// the prefix of error messages.
ui::Result<LinkSettings> Parse(const TomlBuilder& toml) {
    return ParseLinkSettings(toml.Text(), "Qmlink.toml");
}

// Each value here that `AHostAloneTakesTheDocumentedMap` checks as a default differs from that
// default (port 1502 against 502, readings signed false against true). A key that was read but not
// stored would therefore show up as a failure instead of passing by luck.
TEST(LinkSettings, AFullModbusFileIsReadWhole) {
    TomlBuilder toml;
    toml.Set("link", "modbus")
        .Table("modbus")
        .Set("host", "10.1.2.3")
        .Set("port", 1502)
        .Set("unit_id", 17)
        .Set("poll_period_ms", 250)
        .Set("connect_timeout_ms", 1500)
        .Set("response_timeout_ms", 700)
        .Set("reconnect_delay_min_ms", 200)
        .Set("reconnect_delay_max_ms", 5000)
        .Set("ride_through_ms", 30000)
        .Table("modbus.readings")
        .Set("table", "holding")
        .Set("address", 100)
        .Set("scale", 0.01)
        .Set("offset", -40.0)
        .Set("signed", false)
        .Set("min", 32)
        .Set("max", 250.5)
        .Set("fault_code", 0xFFFF)
        .Table("modbus.outputs")
        .Set("address", 200)
        .Set("scale", 1)
        .Set("signed", true);
    const auto r = Parse(toml);
    ASSERT_TRUE(r) << r.error().message;
    // `link` is a variant, so `std::get` throws, and fails the test, if the file was taken for the
    // simulated plant. `m` refers into `r`, which has to stay alive as long as `m` is used.
    const auto& m = std::get<ModbusSettings>(r.value().link);
    EXPECT_EQ(m.host, "10.1.2.3");
    EXPECT_EQ(m.port, 1502);
    EXPECT_EQ(m.unit_id, 17);
    EXPECT_EQ(m.poll_period.count(), 250);
    EXPECT_EQ(m.connect_timeout.count(), 1500);
    EXPECT_EQ(m.response_timeout.count(), 700);
    EXPECT_EQ(m.reconnect_delay_min.count(), 200);
    EXPECT_EQ(m.reconnect_delay_max.count(), 5000);
    EXPECT_EQ(m.ride_through, std::chrono::milliseconds(30000));
    EXPECT_EQ(m.readings.table, plant::RegisterTable::Holding);
    EXPECT_EQ(m.readings.address, 100);
    EXPECT_DOUBLE_EQ(m.readings.scale, 0.01);
    EXPECT_DOUBLE_EQ(m.readings.offset, -40.0);
    EXPECT_FALSE(m.readings.is_signed);
    // The two bounds are optionals. An unset one is unequal to every number, so these lines check
    // that the bound is present as well as its value. `min` is written as the integer 32 and must
    // still be taken as a floating-point bound.
    EXPECT_EQ(m.reading_min, 32.0);
    EXPECT_EQ(m.reading_max, 250.5);
    EXPECT_EQ(m.fault_code, 0xFFFF);
    EXPECT_EQ(m.outputs.address, 200);
    EXPECT_DOUBLE_EQ(m.outputs.scale, 1.0);
    EXPECT_TRUE(m.outputs.is_signed);
    EXPECT_EQ(m.Describe(), "Modbus TCP 10.1.2.3:1502 unit 17");
}

// The file has neither a `[modbus.readings]` nor a `[modbus.outputs]` table, so defaults must also
// apply when a whole table is absent. Readings default to signed and outputs to unsigned; the two
// are easily swapped.
TEST(LinkSettings, AHostAloneTakesTheDocumentedMap) {
    TomlBuilder toml;
    const auto r = Parse(ModbusAtPlc(toml));
    ASSERT_TRUE(r) << r.error().message;
    const auto& m = std::get<ModbusSettings>(r.value().link);
    EXPECT_EQ(m.port, 502);
    EXPECT_EQ(m.unit_id, 1);
    EXPECT_EQ(m.readings.table, plant::RegisterTable::Input);
    EXPECT_EQ(m.readings.address, 0);
    EXPECT_DOUBLE_EQ(m.readings.scale, 0.1);
    EXPECT_TRUE(m.readings.is_signed);
    EXPECT_FALSE(m.reading_min);  // the raw-reading controls' range
    EXPECT_FALSE(m.reading_max);
    EXPECT_EQ(m.fault_code, 0x8000);
    EXPECT_FALSE(m.ride_through);  // the control's own
    EXPECT_EQ(m.outputs.address, 0);
    EXPECT_DOUBLE_EQ(m.outputs.scale, 0.1);
    EXPECT_FALSE(m.outputs.is_signed);
    EXPECT_EQ(m.reconnect_delay_min.count(), 500);
    EXPECT_EQ(m.reconnect_delay_max.count(), 2000);
}

// A least wait above the default cap is no fault: the cap rises to it.
TEST(LinkSettings, ALongLeastReconnectDelayRaisesTheDefaultCap) {
    TomlBuilder toml;
    // The file gives no cap, so the default of 2000 ms would lie below the least delay of 5000 ms;
    // the cap becomes 5000. When the file itself gives a smaller cap, as in the `delays_reversed`
    // case below, it is refused instead.
    const auto r = Parse(ModbusAtPlc(toml).Set("reconnect_delay_min_ms", 5000));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(std::get<ModbusSettings>(r.value().link).reconnect_delay_max.count(), 5000);
}

// An absent file is a success with seed 1, not an error. The second half sets the seed to 99,
// which shows that the 1 is a default and not a fixed value.
TEST(LinkSettings, NoFileMeansTheSimulatedPlant) {
    const auto r = plant::LoadLinkSettings("/nonexistent-folder-of-quelmara/Qmlink.toml");
    ASSERT_TRUE(r);
    EXPECT_EQ(std::get<plant::SimulatedSettings>(r.value().link).seed, 1u);
    TomlBuilder toml;
    const auto seeded = Parse(toml.Set("link", "simulated").Table("simulated").Set("seed", 99));
    ASSERT_TRUE(seeded);
    EXPECT_EQ(std::get<plant::SimulatedSettings>(seeded.value().link).seed, 99u);
}

// One faulty text and what its message must contain. `name` becomes part of the test's name, so it
// takes only letters, digits and underscores and must be unique within one instantiation;
// `unknown_key` can appear in both because their prefixes differ.
struct Damaged {
    const char* name;
    const char* text;
    const char* error;  // a part of the message
};

class DamagedLinkSettings : public ::testing::TestWithParam<Damaged> {};

// The expected text may stand anywhere in the message, so a case can leave out the position when
// only the wording matters.
TEST_P(DamagedLinkSettings, AreRefusedWithTheLineAndTheFault) {
    const auto r = ParseLinkSettings(GetParam().text, "Qmlink.toml");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find(GetParam().error), std::string::npos) << r.error().message;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedLinkSettings,
    ::testing::Values(
        Damaged{"bad_toml", "link = \"modbus\n", "Qmlink.toml:1:"},
        Damaged{"no_link", "[modbus]\nhost = \"h\"\n", "Qmlink.toml:1:1: missing field 'link'"},
        Damaged{"unknown_link", "link = \"serial\"\n", "Qmlink.toml:1:8: 'link' must be"},
        Damaged{"no_modbus_table", "link = \"modbus\"\n", "Qmlink.toml:1:8: [modbus] is missing"},
        Damaged{"no_host", "link = \"modbus\"\n[modbus]\nport = 502\n",
                "Qmlink.toml:2:1: missing field 'modbus.host'"},
        Damaged{"unknown_key", "link = \"modbus\"\n[modbus]\nhots = \"h\"\n",
                "Qmlink.toml:3:1: unknown key 'modbus.hots'"},
        Damaged{"port_range", "link = \"modbus\"\n[modbus]\nhost = \"h\"\nport = 70000\n",
                "Qmlink.toml:4:8: 'modbus.port' must be from 1 to 65535"},
        Damaged{"port_text", "link = \"modbus\"\n[modbus]\nhost = \"h\"\nport = \"502\"\n",
                "'modbus.port' must be an integer"},
        Damaged{"reserved_unit", "link = \"modbus\"\n[modbus]\nhost = \"h\"\nunit_id = 250\n",
                "'modbus.unit_id' must be from 0 to 247, or 255"},
        Damaged{"delays_reversed",
                "link = \"modbus\"\n[modbus]\nhost = \"h\"\nreconnect_delay_min_ms = 900\n"
                "reconnect_delay_max_ms = 100\n",
                "'modbus.reconnect_delay_max_ms' is less than 'modbus.reconnect_delay_min_ms'"},
        Damaged{"zero_poll", "link = \"modbus\"\n[modbus]\nhost = \"h\"\npoll_period_ms = 0\n",
                "'modbus.poll_period_ms' must be from 10"},
        Damaged{"ride_through_negative",
                "link = \"modbus\"\n[modbus]\nhost = \"h\"\nride_through_ms = -1\n",
                "Qmlink.toml:4:19: 'modbus.ride_through_ms' must be from 0 to 3600000, not -1"},
        Damaged{"coil_table",
                "link = \"modbus\"\n[modbus]\nhost = \"h\"\n[modbus.readings]\ntable = \"coil\"\n",
                "Qmlink.toml:5:9: 'modbus.readings.table' must be \"input\" or \"holding\""},
        Damaged{"zero_scale",
                "link = \"modbus\"\n[modbus]\nhost = \"h\"\n[modbus.outputs]\nscale = 0\n",
                "'modbus.outputs.scale' must be a finite number other than 0"},
        Damaged{"outputs_not_writable",
                "link = \"modbus\"\n[modbus]\nhost = \"h\"\n[modbus.outputs]\ntable = \"input\"\n",
                "unknown key 'modbus.outputs.table'"},
        Damaged{"address_past_end",
                "link = \"modbus\"\n[modbus]\nhost = \"h\"\n[modbus.readings]\naddress = 65530\n",
                "'modbus.readings.address' must be from 0 to 65524"},
        Damaged{
            "range_reversed",
            "link = \"modbus\"\n[modbus]\nhost = \"h\"\n[modbus.readings]\nmin = 50\nmax = 50\n",
            "Qmlink.toml:6:7: 'modbus.readings.max' must be more than 'modbus.readings.min'"},
        Damaged{
            "fault_code_range",
            "link = \"modbus\"\n[modbus]\nhost = \"h\"\n[modbus.readings]\nfault_code = 65536\n",
            "'modbus.readings.fault_code' must be from 0 to 65535"},
        Damaged{"outputs_no_range",
                "link = \"modbus\"\n[modbus]\nhost = \"h\"\n[modbus.outputs]\nmax = 100\n",
                "unknown key 'modbus.outputs.max'"},
        Damaged{"both_kinds", "link = \"simulated\"\n[modbus]\nhost = \"h\"\n",
                "[modbus] given, but 'link' is \"simulated\""}),
    [](const auto& test) { return std::string(test.param.name); });

// The check goes on past a fault; a check across fields is left out when one of
// them is at fault (here the least reconnect delay, whose default the cap is below).
TEST(LinkSettings, EveryFaultIsReportedInFileOrderAtItsLineAndColumn) {
    const auto r = ParseLinkSettings(R"(link = "modbus"
hots = 1
[modbus]
host = ""
port = "502"
reconnect_delay_min_ms = 5
reconnect_delay_max_ms = 100
[modbus.heartbeat]
adress = 9
[modbus.readings]
scale = 0
min = "low"
max = 50
)",
                                     "Qmlink.toml");
    ASSERT_FALSE(r);
    // The whole message is compared: one line for each fault, with no line break after the last.
    // The misspelled `adress` gives two faults, the missing field at its table's header (8:1) and
    // the unknown key itself (9:1).
    EXPECT_EQ(
        r.error().message,
        "Qmlink.toml:2:1: unknown key 'hots'\n"
        "Qmlink.toml:4:8: 'modbus.host' is empty\n"
        "Qmlink.toml:5:8: 'modbus.port' must be an integer\n"
        "Qmlink.toml:6:26: 'modbus.reconnect_delay_min_ms' must be from 10 to 3600000, not 5\n"
        "Qmlink.toml:8:1: missing field 'modbus.heartbeat.address'\n"
        "Qmlink.toml:9:1: unknown key 'modbus.heartbeat.adress'\n"
        "Qmlink.toml:11:9: 'modbus.readings.scale' must be a finite number other than 0\n"
        "Qmlink.toml:12:7: 'modbus.readings.min' must be a number");
}

// Only no file at all means the simulated plant: a link to a share that is not
// mounted, or any other file that cannot be read, means no plant.
class UnusableLinkSettings : public ::testing::TestWithParam<testing_support::OddFile> {};

TEST_P(UnusableLinkSettings, AreAnErrorSaidAtOnce) {
    // The process id and the shape's name keep test processes that run side by side out of each
    // other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("qm-link-odd-" + std::to_string(::getpid()) +
                                                  "-" + testing_support::OddFileName(GetParam()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "Qmlink.toml").string();
    // Far past any link settings file, and sound but for its size.
    testing_support::MakeOddFile(path, GetParam(), "link = \"simulated\"\n", std::size_t{1} << 20,
                                 std::string(999, '#') + "\n");
    const auto start = std::chrono::steady_clock::now();
    // The release object lives just as long as the load: it is made before the call and destroyed
    // once the result has been computed, before the elapsed time is checked.
    const auto r = [&] {
        testing_support::FifoRelease release(path);
        return plant::LoadLinkSettings(path);
    }();
    // Opening a FIFO that has no writer normally blocks, so a load that simply opened whatever
    // stands at the path could hang. One second tells a prompt refusal from such a wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The folder is removed before the first ASSERT, because a failing ASSERT returns from the
    // test at once and would leave the folder behind.
    std::filesystem::remove_all(dir);
    ASSERT_FALSE(r) << "a plant was linked";
    // The message has to begin with the path, while the description of the fault may follow
    // anywhere.
    EXPECT_EQ(r.error().message.find(path + ": "), 0u) << r.error().message;
    EXPECT_NE(r.error().message.find(testing_support::OddFileFault(GetParam())), std::string::npos)
        << r.error().message;
}

INSTANTIATE_TEST_SUITE_P(Shapes, UnusableLinkSettings,
                         ::testing::ValuesIn(testing_support::kOddFiles),
                         [](const auto& test) { return testing_support::OddFileName(test.param); });

TEST(LinkSettings, AHeartbeatIsAHoldingRegisterOfItsOwn) {
    TomlBuilder toml;
    const auto none = Parse(ModbusAtPlc(toml));
    ASSERT_TRUE(none);
    EXPECT_FALSE(std::get<ModbusSettings>(none.value().link).heartbeat);
    // Adds to the same builder, which already holds `link` and `host`; calling `ModbusAtPlc` again
    // would write those keys twice, which TOML forbids. Address 6 is the first one past the
    // outputs' default registers 0..5. It also lies within the readings' 0..11, but those are in
    // the input table by default, so there is no clash.
    const auto r = Parse(toml.Table("modbus.heartbeat").Set("address", 6));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(std::get<ModbusSettings>(r.value().link).heartbeat, 6);
}

// The overlap cases take the edges of the ranges. Six outputs from address 10 fill 10..15, and 15
// is the last of them; twelve readings from 100 fill 100..111, and 100 is the first. `a_reading`
// has to set the table to "holding", because input registers do not share addresses with the
// heartbeat.
INSTANTIATE_TEST_SUITE_P(
    Heartbeat, DamagedLinkSettings,
    ::testing::Values(
        Damaged{"no_address", "link = \"modbus\"\n[modbus]\nhost = \"h\"\n[modbus.heartbeat]\n",
                "Qmlink.toml:4:1: missing field 'modbus.heartbeat.address'"},
        Damaged{"unknown_key",
                "link = \"modbus\"\n[modbus]\nhost = \"h\"\n[modbus.heartbeat]\nadress = 9\n",
                "Qmlink.toml:5:1: unknown key 'modbus.heartbeat.adress'"},
        Damaged{"past_the_end",
                "link = \"modbus\"\n[modbus]\nhost = \"h\"\n[modbus.heartbeat]\naddress = 65536\n",
                "'modbus.heartbeat.address' must be from 0 to 65535"},
        Damaged{"an_output",
                "link = \"modbus\"\n[modbus]\nhost = \"h\"\n[modbus.outputs]\naddress = 10\n"
                "[modbus.heartbeat]\naddress = 15\n",
                "Qmlink.toml:7:11: 'modbus.heartbeat.address' 15 is one of the outputs' registers "
                "10..15"},
        Damaged{"a_reading",
                "link = \"modbus\"\n[modbus]\nhost = \"h\"\n[modbus.readings]\ntable = "
                "\"holding\"\naddress = 100\n[modbus.heartbeat]\naddress = 100\n",
                "'modbus.heartbeat.address' 100 is one of the readings' registers 100..111"}),
    [](const auto& test) { return std::string(test.param.name); });

struct Bounds {
    const char* name;
    const char* table;  // the [modbus.readings] table's lines
    const char* error;  // the whole message; nullptr: the range is valid
    // Compared only when `error` is null; the cases that expect an error fill them with zeros.
    double min, max;    // the valid range then
};

class ReadingBounds : public ::testing::TestWithParam<Bounds> {};

// Checked against the raw-reading control's range once it is known: a bound
// outside it, or a range left empty by either bound, is a fault of the file.
TEST_P(ReadingBounds, LieWithinTheRawReadingRange) {
    const Bounds& c = GetParam();
    const auto r = ParseLinkSettings(
        std::string("link = \"modbus\"\n[modbus]\nhost = \"h\"\n[modbus.readings]\n") + c.table,
        "Qmlink.toml");
    // Parsing has to succeed even for a bound such as 1200. The control's range is not known at
    // that point, so the fault can only come from `ReadingRange`.
    ASSERT_TRUE(r) << r.error().message;
    const auto range = plant::ReadingRange(std::get<ModbusSettings>(r.value().link),
                                           plant::ReadingLimits{-100.0, 1000.0});
    if (c.error != nullptr) {
        ASSERT_FALSE(range);
        EXPECT_EQ(range.error().message, c.error);
    } else {
        ASSERT_TRUE(range) << range.error().message;
        EXPECT_EQ(range.value().min, c.min);
        EXPECT_EQ(range.value().max, c.max);
    }
}

// A bound left out takes the control's own: `min = 32` alone gives 32..1000. Bounds equal to the
// limits are valid as long as the range is not empty, so `min = 1000` is within the limits but is
// refused, as it leaves nothing below the max of 1000. `both_outside` writes `max` first, and its
// fault comes first too: faults follow the order of the file.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadingBounds,
    ::testing::Values(
        Bounds{"none", "", nullptr, -100.0, 1000.0},
        Bounds{"min_alone", "min = 32\n", nullptr, 32.0, 1000.0},
        Bounds{"the_whole_range", "min = -100\nmax = 1000\n", nullptr, -100.0, 1000.0},
        Bounds{"min_above", "min = 1200\n",
               "Qmlink.toml:5:7: 'modbus.readings.min' must be from -100 to 1000, the raw-reading "
               "control's range, not 1200",
               0.0, 0.0},
        Bounds{"max_below", "table = \"input\"\nmax = -100.5\n",
               "Qmlink.toml:6:7: 'modbus.readings.max' must be from -100 to 1000, the raw-reading "
               "control's range, not -100.5",
               0.0, 0.0},
        Bounds{"min_at_the_top", "min = 1000\n",
               "Qmlink.toml:5:7: 'modbus.readings.min' must be less than 1000, the raw-reading "
               "control's max",
               0.0, 0.0},
        Bounds{"both_outside", "max = 2000\nmin = 1200\n",
               "Qmlink.toml:5:7: 'modbus.readings.max' must be from -100 to 1000, the raw-reading "
               "control's range, not 2000\n"
               "Qmlink.toml:6:7: 'modbus.readings.min' must be from -100 to 1000, the raw-reading "
               "control's range, not 1200",
               0.0, 0.0},
        Bounds{"max_at_the_bottom", "max = -100\n",
               "Qmlink.toml:5:7: 'modbus.readings.max' must be more than -100, the raw-reading "
               "control's min",
               0.0, 0.0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(LinkSettings, AFileThatCannotBeReadIsAnError) {
    const auto dir = std::filesystem::temp_directory_path() / "qm-link-settings-dir";
    std::filesystem::create_directories(dir);
    const auto r = plant::LoadLinkSettings(dir.string());  // a folder, not a file
    // An EXPECT and not an ASSERT, so that the folder is removed even when the check fails.
    EXPECT_FALSE(r);
    std::filesystem::remove_all(dir);
}

}  // namespace
