/*
 * Wraps hand-written bodies in a SOAP envelope, decodes them with GetStructFromRes and compares
 * the plain C record field by field. A reply is parsed into a tree, its response element is looked
 * up by name, and the children of that element are copied into the record through tables such as
 * XMLToStruct_MiddleServerSetting. The tests pin down the limits of that copying: number ranges,
 * base prefixes, text lengths, list capacities and the spelling of tags. They also fix the return
 * codes: 0 for a decoded reply, -50 for unusable arguments, -1 for text that does not parse, and
 * -2 when the response element is absent.
 */
#include "quillet/QLTDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "quillet/QLTRecords.h"
#include "quillet/QLTTypes.h"
#include "quillet/QLTXmlTree.h"

namespace {

// The response name goes verbatim into the opening and closing tags, so a caller passes the prefix
// too, as in "m:AppRes...". The body is pasted in unescaped, which lets tests send entities and
// nested tags. A Result element precedes the body in each reply, and the decoder has to pass over
// it without leaving anything in the record.
std::string soap(const std::string& response, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:m=\"urn:x\">\n"
           " <SOAP-ENV:Body>\n  <" +
           response + ">\n   <Result><ResultInfo>Ack</ResultInfo></Result>\n" + body + "\n  </" + response +
           ">\n </SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n";
}

std::string repeat(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

// Decodes a body into a newly created record, which the caller owns. The return code is handed out
// only when result is given; tests that leave it out judge the decoding by the fields alone.
std::unique_ptr<_MiddleServerSetting> decodeScreen(const std::string& body, int* result = nullptr) {
    auto record = QLTCreateMiddleServerSetting();
    int r = GetStructFromRes(soap("m:AppResGetMiddleServerSetting", body), "m:AppResGetMiddleServerSetting",
                             kQLTReqItemAny, record.get());
    if (result) *result = r;
    return record;
}

TEST(ReplyDecoder, AuthCapability) {
    std::string reply = soap("m:AppResGetAuthCapability",
                             "<EntryEnable>true</EntryEnable><MaxEntry>1000</MaxEntry><MaxAuth>-5</MaxAuth>"
                             "<MaxTrack>99999999999999999999</MaxTrack><AuthType>MiddleServer</AuthType>"
                             "<AuthenticationServerInfoList_in_AuthCapability><ArraySize>2</ArraySize>"
                             "<AuthenticationServerInfo_in_AuthCapability><Index>1</Index><ServerName>srv-a</ServerName>"
                             "</AuthenticationServerInfo_in_AuthCapability>"
                             "<AuthenticationServerInfo_in_AuthCapability><Index>0x2</Index><ServerName>srv-b</ServerName>"
                             "</AuthenticationServerInfo_in_AuthCapability>"
                             "</AuthenticationServerInfoList_in_AuthCapability>"
                             "<TrackType>None</TrackType><Public>True</Public><BoxAdmin>true</BoxAdmin>"
                             "<MiddleServerRenewalFlag>4294967301</MiddleServerRenewalFlag>");
    // The numbers here are read as decimal and held in 64 bits. 99999999999999999999 has twenty
    // digits and exceeds INT64_MAX, so it is clamped, while 4294967301 is 2^32 + 5 and would come
    // back as 5 if it passed through a 32-bit value. Reading "0x2" stops at the x and leaves 0.
    AuthCapability cap;
    memset(&cap, 0x5A, sizeof cap);  // decoding zeroes the record first
    ASSERT_EQ(GetStructFromRes(reply, "m:AppResGetAuthCapability", kQLTReqItemAny, &cap), 0);
    EXPECT_EQ(cap.EntryEnable, 1);
    EXPECT_EQ(cap.MaxEntry, 1000);
    EXPECT_EQ(cap.MaxAuth, -5);
    EXPECT_EQ(cap.MaxTrack, INT64_MAX);  // beyond the range: clamped
    EXPECT_STREQ(cap.AuthType, "MiddleServer");
    EXPECT_EQ(cap.AuthenticationServerInfoList.ArraySize, 2);
    EXPECT_EQ(cap.AuthenticationServerInfoList.AuthenticationServerInfo[0].Index, 1);
    EXPECT_STREQ(cap.AuthenticationServerInfoList.AuthenticationServerInfo[1].ServerName, "srv-b");
    EXPECT_EQ(cap.AuthenticationServerInfoList.AuthenticationServerInfo[1].Index, 0);  // decimal only
    // Only two servers were sent, so this third entry still held 0x5A bytes from the memset until
    // decoding began. An empty name shows that clearing reaches the unused list entries, not just
    // the fields the reply mentions.
    EXPECT_STREQ(cap.AuthenticationServerInfoList.AuthenticationServerInfo[2].ServerName, "");
    EXPECT_STREQ(cap.TrackType, "None");
    EXPECT_EQ(cap.Public, 0);  // only "true" is true
    EXPECT_EQ(cap.BoxAdmin, 1);
    EXPECT_EQ(cap.MiddleServerRenewalFlag, 4294967301LL);
}

// Both Type elements sit in the response, but the record is filled from the one inside the
// PrinterEncryptionSetting wrapper. The later sibling with the text "outside" must not overwrite
// it, so a field is matched by its place in the tree as well as by its tag.
TEST(ReplyDecoder, PrinterEncryptionSetting) {
    std::string reply = soap("m:AppResGetPrinterEncryptionSetting",
                             "<PrinterEncryptionSetting><Type>UserDefined</Type>"
                             "<EncryptionWord>w&amp;rd</EncryptionWord></PrinterEncryptionSetting>"
                             "<Type>outside</Type>");
    PrinterEncryptionSetting s;
    ASSERT_EQ(GetStructFromRes(reply, "m:AppResGetPrinterEncryptionSetting", kQLTReqItemAny, &s), 0);
    EXPECT_STREQ(s.Type, "UserDefined");
    EXPECT_STREQ(s.EncryptionWord, "w&rd");
}

// Nine controls, one for each kind of part, with Type running from 1 to 10 and no 8. A part is
// found by its element name and not by Type: ValueListIsLaidOutByItsFieldSize decodes a multiple
// selection from a Control that has no Type at all. Two tags have unusual spellings that the
// decoder matches literally, KeyBoarType and Autheintication, so correcting them here would leave
// their fields empty. The line breaks between controls do not disturb the numbering of the list
// entries.
const char* kScreenBody =
    "<Language>ja</Language>\n"
    "<ControlList><ArraySize>9</ArraySize>\n"
    " <Control><Name>0x1F</Name><CustomName>User ID</CustomName><Message>enter</Message><Id>uid</Id>"
    "<UsageType>1</UsageType><EditType>2</EditType><Type>1</Type>"
    "<StringControl><Value>bob</Value><DisplayType>2</DisplayType><KeyBoardType>3</KeyBoardType>"
    "<Min>010</Min><Max>64</Max></StringControl></Control>\n"
    " <Control><Type>2</Type><NumericControl><Value>-42</Value><DisplayType>1</DisplayType>"
    "<InputType>4</InputType><Min>-1000</Min><Max>8589934592</Max></NumericControl></Control>\n"
    " <Control><Type>3</Type><ToggleControl><Value>true</Value><TrueButtonName>Yes</TrueButtonName>"
    "<FalseButtonName>No</FalseButtonName></ToggleControl></Control>\n"
    " <Control><Type>4</Type><DateAndTimeControl><Value><Year>2024</Year><Month>7</Month><Day>31</Day>"
    "<Hour>23</Hour><Minute>59</Minute><TimeZone><Hour>-3</Hour><Minute>-30</Minute></TimeZone></Value>"
    "<DisplayType>4</DisplayType><DefaultType>2</DefaultType></DateAndTimeControl></Control>\n"
    " <Control><Type>5</Type><TextControl><Value>Read me</Value></TextControl></Control>\n"
    " <Control><Type>6</Type><StaticSelectionControl><Value>s2</Value><ListType>1</ListType>"
    "<SelectionList><ArraySize>2</ArraySize>"
    "<Selection><Id>s1</Id><Name>First</Name><Icon><No>3</No></Icon></Selection>"
    "<Selection><Id>s2</Id><Name>Second</Name></Selection></SelectionList></StaticSelectionControl></Control>\n"
    " <Control><Type>7</Type><StaticMultipleSelectionControl><ValueList><ArraySize>2</ArraySize>"
    "<Value>m1</Value><Value>m2</Value></ValueList><ListType>2</ListType>"
    "<SelectionList><ArraySize>1</ArraySize><Selection><Id>m1</Id><Name>Multi</Name></Selection></SelectionList>"
    "</StaticMultipleSelectionControl></Control>\n"
    " <Control><Type>9</Type><StringSelectionControl><Value>typed</Value><ListType>3</ListType>"
    "<ListButton><Id>lb</Id><Name>List</Name></ListButton><KeyBoarType>5</KeyBoarType><Min>1</Min><Max>20</Max>"
    "</StringSelectionControl></Control>\n"
    " <Control><Type>10</Type><SearchStringControl><Value>find</Value><ListType>4</ListType>"
    "<ListButton><Id>sb</Id><Name>Search</Name></ListButton><KeyBoardType>6</KeyBoardType><Max>30</Max>"
    "</SearchStringControl></Control>\n"
    "</ControlList>\n"
    "<Screen><Id>scr</Id><Message>Log in</Message><Type>2</Type>"
    "<LinkButtonList><ArraySize>3</ArraySize>"
    "<LinkButton><Id>b0</Id><Name>Zero</Name><Entry>0</Entry></LinkButton>"
    "<LinkButton><Id>b1</Id><Name>One</Name><Entry>1</Entry></LinkButton>"
    "<LinkButton><Id>b2</Id><Name>Two</Name><Entry>0</Entry></LinkButton></LinkButtonList>"
    "<Autheintication><Title>Server login</Title>"
    "<ExtensionSetting><Id>ext</Id><Type>7</Type><Name>Extension</Name></ExtensionSetting></Autheintication>"
    "</Screen>";

TEST(ReplyDecoder, ScreenDescriptionFillsEveryKindOfControl) {
    // A start value that none of the decoder's tested codes (0, -1, -2, -50) uses, so the check
    // below can pass only if decodeScreen really stored a result.
    int result = -99;
    auto rec = decodeScreen(kScreenBody, &result);
    ASSERT_EQ(result, 0);
    EXPECT_STREQ(rec->Language, "ja");
    const _ControlList& list = rec->ControlList;
    EXPECT_EQ(list.ArraySize, 9);

    const _Control& s = list.Control[0];
    // This field accepts base prefixes: "0x1F" is 1 * 16 + 15 = 31. Min below takes them too, so
    // its leading zero turns "010" into 8 instead of 10.
    EXPECT_EQ(s.Name, 31);
    EXPECT_STREQ(s.CustomName, "User ID");
    EXPECT_STREQ(s.Message, "enter");
    EXPECT_STREQ(s.Id, "uid");
    EXPECT_EQ(s.UsageType, 1);
    EXPECT_EQ(s.EditType, 2);
    EXPECT_EQ(s.Type, 1);
    EXPECT_STREQ(s.StringControl.Value, "bob");
    EXPECT_EQ(s.StringControl.DisplayType, 2);
    EXPECT_EQ(s.StringControl.KeyBoardType, 3);
    EXPECT_EQ(s.StringControl.Min, 8);  // octal
    EXPECT_EQ(s.StringControl.Max, 64);

    const _NumericControl& n = list.Control[1].NumericControl;
    EXPECT_EQ(n.Value, -42);
    EXPECT_EQ(n.DisplayType, 1);
    EXPECT_EQ(n.InputType, 4);
    EXPECT_EQ(n.Min, -1000);
    // 8589934592 is 2^33. Kept in 32 bits it would become 0, so this value shows that the limits
    // of a numeric control are 64 bits wide.
    EXPECT_EQ(n.Max, 8589934592LL);

    const _ToggleControl& t = list.Control[2].ToggleControl;
    EXPECT_EQ(t.Value, 1);
    EXPECT_STREQ(t.TrueButtonName, "Yes");
    EXPECT_STREQ(t.FalseButtonName, "No");

    const _DateAndTimeControl& d = list.Control[3].DateAndTimeControl;
    // Year is stored as a number, but the other date parts stay text exactly as sent, which is why
    // the time zone keeps its "-3" and "-30". Hour and Minute occur at two levels, and the values
    // in TimeZone must not replace 23 and 59 in the enclosing Value.
    EXPECT_EQ(d.Value.Year, 2024);
    EXPECT_STREQ(d.Value.Month, "7");
    EXPECT_STREQ(d.Value.Day, "31");
    EXPECT_STREQ(d.Value.Hour, "23");
    EXPECT_STREQ(d.Value.Minute, "59");
    EXPECT_STREQ(d.Value.TimeZone.Hour, "-3");
    EXPECT_STREQ(d.Value.TimeZone.Minute, "-30");
    EXPECT_EQ(d.DisplayType, 4);
    EXPECT_EQ(d.DefaultType, 2);

    EXPECT_STREQ(list.Control[4].TextControl.Value, "Read me");

    const _StaticSelectionControl& sel = list.Control[5].StaticSelectionControl;
    EXPECT_STREQ(sel.Value, "s2");
    EXPECT_EQ(sel.ListType, 1);
    EXPECT_EQ(sel.SelectionList.ArraySize, 2);
    EXPECT_STREQ(sel.SelectionList.Selection[0].Id, "s1");
    EXPECT_EQ(sel.SelectionList.Selection[0].Icon.No, 0);  // the icon number is not kept
    EXPECT_STREQ(sel.SelectionList.Selection[1].Name, "Second");

    // Value is a single text in most controls but a repeated element inside ValueList, where the
    // first "m1" goes to entry 0 and "m2" to entry 1. The selection list next to it has its own
    // count and its own entries.
    const _StaticMultipleSelectionControl& multi = list.Control[6].StaticMultipleSelectionControl;
    EXPECT_EQ(multi.ValueList.ArraySize, 2);
    EXPECT_STREQ(multi.ValueList.Value[0], "m1");
    EXPECT_STREQ(multi.ValueList.Value[1], "m2");
    EXPECT_EQ(multi.ListType, 2);
    EXPECT_STREQ(multi.SelectionList.Selection[0].Name, "Multi");

    const _StringSelectionControl& ss = list.Control[7].StringSelectionControl;
    EXPECT_STREQ(ss.Value, "typed");
    EXPECT_EQ(ss.ListType, 3);
    EXPECT_STREQ(ss.ListButton.Id, "lb");
    EXPECT_STREQ(ss.ListButton.Name, "List");
    EXPECT_EQ(ss.KeyBoardType, 5);  // the device's spelling "KeyBoarType"
    EXPECT_EQ(ss.Min, 1);
    EXPECT_EQ(ss.Max, 20);

    const _SearchStringControl& search = list.Control[8].SearchStringControl;
    EXPECT_STREQ(search.Value, "find");
    EXPECT_STREQ(search.ListButton.Name, "Search");
    EXPECT_EQ(search.KeyBoardType, 0);  // "KeyBoardType" is not the device's spelling here
    EXPECT_EQ(search.Max, 30);

    const _Screen& scr = rec->Screen;
    EXPECT_STREQ(scr.Id, "scr");
    EXPECT_STREQ(scr.Message, "Log in");
    EXPECT_EQ(scr.Type, 2);
    EXPECT_EQ(scr.LinkButtonList.ArraySize, 3);
    EXPECT_STREQ(scr.LinkButtonList.LinkButton[2].Id, "b2");
    EXPECT_EQ(scr.LinkButtonList.LinkButton[1].Entry, 1);
    // The reply's tag is Autheintication while the record's field is Authentication; the table
    // joins the two. The Type and Id inside ExtensionSetting belong to that nested part and leave
    // the Screen's own Type at 2 and Id at "scr".
    EXPECT_STREQ(scr.Authentication.Title, "Server login");
    EXPECT_STREQ(scr.Authentication.ExtensionSetting.Id, "ext");
    EXPECT_EQ(scr.Authentication.ExtensionSetting.Type, 7);
    EXPECT_STREQ(scr.Authentication.ExtensionSetting.Name, "Extension");
}

// A tag with the ordinary spelling counts as an unknown element and is passed over with everything
// in it. Id is checked first to show that the Screen itself was decoded, so the empty title is not
// just the result of a failed reply.
TEST(ReplyDecoder, AuthenticationPartNeedsTheDevicesSpelling) {
    auto rec = decodeScreen("<Screen><Id>x</Id><Authentication><Title>T</Title></Authentication></Screen>");
    EXPECT_STREQ(rec->Screen.Id, "x");
    EXPECT_STREQ(rec->Screen.Authentication.Title, "");
}

// One conversion to try: a kQLTValue type, the element's text and the expected content. Keeping
// the result unsigned lets one table hold every integer width, with INT64_MIN written as its
// 64-bit pattern.
struct ValueCase {
    int type;
    const char* text;
    uint64_t expected;  // the field's bytes as an unsigned number
};

TEST(ReplyDecoder, ValueTypesAndBasePrefixes) {
    // The Based types read 0x as hexadecimal and a leading 0 as octal, so "0777" is 7 * 64 + 7 * 8
    // + 7 = 511, while plain U16 reads "010" as 10 and "0x10" as 0. Numbers out of range go to the
    // nearest limit (300 to 255, -1 to 0, 70000 to 65535), and text without digits gives 0.
    // Leading blanks are skipped for numbers but make a Boolean false, because a Boolean needs
    // exactly "true".
    const ValueCase cases[] = {
        {kQLTValueU8Based, "0x1F", 31},   {kQLTValueU8Based, "010", 8},    {kQLTValueU8Based, "31", 31},
        {kQLTValueU8Based, " 7", 7},      {kQLTValueU8Based, "300", 255},  {kQLTValueU8Based, "-1", 0},
        {kQLTValueU8Based, "abc", 0},     {kQLTValueU8Based, "", 0},       {kQLTValueU16, "010", 10},
        {kQLTValueU16, "0x10", 0},        {kQLTValueU16, "70000", 65535},  {kQLTValueU16Based, "0x10", 16},
        {kQLTValueU16Based, "0777", 511}, {kQLTValueU64Based, "0xFFFFFFFFFFFFFFFF", UINT64_MAX},
        {kQLTValueU64Based, "0x1FFFFFFFFFFFFFFFF", UINT64_MAX},
        {kQLTValueI64, "-9223372036854775809", static_cast<uint64_t>(INT64_MIN)},
        {kQLTValueI64, "012", 12},        {kQLTValueBoolean, "true", 1},   {kQLTValueBoolean, "True", 0},
        {kQLTValueBoolean, "TRUE", 0},    {kQLTValueBoolean, " true", 0},  {kQLTValueBoolean, "1", 0},
    };
    for (const ValueCase& c : cases) {
        std::string xml = std::string("<v>") + c.text + "</v>";
        pugi::xml_document doc;
        ASSERT_EQ(QLTParseXml(xml.data(), xml.size(), &doc), 0);
        // Eight zero bytes are offered even for one-byte types, although the size passed is the
        // whole buffer. The loop at the end can then tell from any nonzero byte that a conversion
        // wrote more than its type's width.
        unsigned char field[8] = {};
        ASSERT_EQ(getXmlTagValueFromTree(doc.first_child(), c.type, field, sizeof field), 0);
        uint64_t got = 0;
        // The number of bytes the type should occupy: 1 for U8Based and Boolean, 2 for both U16
        // types, 8 for the rest of the table. Copying that many bytes to the start of a zeroed got
        // yields the number on a little-endian host.
        size_t width = c.type == kQLTValueU8Based || c.type == kQLTValueBoolean ? 1
                       : c.type == kQLTValueU16 || c.type == kQLTValueU16Based ? 2
                                                                                 : 8;
        memcpy(&got, field, width);
        EXPECT_EQ(got, c.expected) << c.type << " " << c.text;
        for (size_t i = width; i < sizeof field; ++i) EXPECT_EQ(field[i], 0) << "wrote past the field";
    }

    // Floating point differs from the integers in that overflow is not clamped to the largest
    // value: 1e300 exceeds the float range of about 3.4e38 and becomes infinity. 2.5 is exact in
    // binary and can be compared with equality, -0.001 cannot. An empty node is accepted as an
    // argument and reported with -1.
    pugi::xml_document doc;
    std::string xml = "<r><a>2.5</a><b>1e300</b><c>-1e-3</c></r>";
    ASSERT_EQ(QLTParseXml(xml.data(), xml.size(), &doc), 0);
    double d = 0;
    float f = 0;
    getXmlTagValueFromTree(doc.first_child().child("a"), kQLTValueDouble, &d, sizeof d);
    EXPECT_EQ(d, 2.5);
    getXmlTagValueFromTree(doc.first_child().child("b"), kQLTValueFloat, &f, sizeof f);
    EXPECT_TRUE(std::isinf(f) && f > 0);
    getXmlTagValueFromTree(doc.first_child().child("c"), kQLTValueFloat, &f, sizeof f);
    EXPECT_FLOAT_EQ(f, -0.001f);
    EXPECT_EQ(getXmlTagValueFromTree(pugi::xml_node(), kQLTValueDouble, &d, sizeof d), -1);

    // The buffer starts out as "abc" so that an empty result proves the function wrote a
    // terminator. The text of an element counts only if it comes first, and r begins with the
    // element a.
    char text[4] = "abc";
    getXmlTagValueFromTree(doc.first_child(), kQLTValueText, text, sizeof text);  // starts with an element
    EXPECT_STREQ(text, "");
}

// The lists hold 100 controls, 20 selections, 3 link buttons and 20 servers. Entries past the end
// are dropped and do not overwrite the last one, so entry 99 is still c99 after 120 controls.
// Counts are cut to the same capacities, which lets code loop up to ArraySize without leaving the
// array.
TEST(ReplyDecoder, RepeatsStopAtTheirListsAndCountsAreClamped) {
    std::string controls;
    for (int i = 0; i < 120; ++i) controls += "<Control><Id>c" + std::to_string(i) + "</Id></Control>";
    auto rec = decodeScreen("<ControlList><ArraySize>120</ArraySize>" + controls + "</ControlList>");
    EXPECT_EQ(rec->ControlList.ArraySize, 100);
    EXPECT_STREQ(rec->ControlList.Control[0].Id, "c0");
    EXPECT_STREQ(rec->ControlList.Control[99].Id, "c99");

    // Device counts beyond the lists, including one that reads as negative.
    rec = decodeScreen(
        "<ControlList><ArraySize>65535</ArraySize><Control><Type>6</Type><StaticSelectionControl><SelectionList>"
        "<ArraySize>255</ArraySize>" +
        repeat("<Selection><Id>s</Id></Selection>", 25) +
        "</SelectionList></StaticSelectionControl></Control></ControlList>"
        "<Screen><LinkButtonList><ArraySize>9</ArraySize>" +
        repeat("<LinkButton><Id>b</Id></LinkButton>", 5) + "</LinkButtonList></Screen>");
    // Just one Control was sent here, yet the count is 100: ArraySize is limited by the capacity
    // of the list and not by the number of entries that arrived. Code that walks the list can
    // therefore meet zeroed entries before it reaches the count.
    EXPECT_EQ(rec->ControlList.ArraySize, 100);
    EXPECT_EQ(rec->ControlList.Control[0].StaticSelectionControl.SelectionList.ArraySize, 20);
    EXPECT_STREQ(rec->ControlList.Control[0].StaticSelectionControl.SelectionList.Selection[19].Id, "s");
    EXPECT_EQ(rec->Screen.LinkButtonList.ArraySize, 3);
    EXPECT_STREQ(rec->Screen.LinkButtonList.LinkButton[2].Id, "b");

    AuthCapability cap;
    std::string reply = soap("m:AppResGetAuthCapability",
                             "<AuthenticationServerInfoList_in_AuthCapability><ArraySize>65535</ArraySize>" +
                                 repeat("<AuthenticationServerInfo_in_AuthCapability><Index>4</Index>"
                                        "</AuthenticationServerInfo_in_AuthCapability>",
                                        30) +
                                 "</AuthenticationServerInfoList_in_AuthCapability>");
    ASSERT_EQ(GetStructFromRes(reply, "m:AppResGetAuthCapability", kQLTReqItemAny, &cap), 0);
    EXPECT_EQ(cap.AuthenticationServerInfoList.ArraySize, 20);
    EXPECT_EQ(cap.AuthenticationServerInfoList.AuthenticationServerInfo[19].Index, 4);
}

// The entry number grows only while the same tag follows itself. ArraySize after b ends the run,
// so c goes to entry 0 and replaces a. Entry 1 keeps b because starting again clears nothing.
TEST(ReplyDecoder, AnotherElementBetweenRepeatsStartsAgainAtTheFirstEntry) {
    auto rec = decodeScreen(
        "<ControlList><Control><Id>a</Id></Control><Control><Id>b</Id></Control><ArraySize>2</ArraySize>"
        "<Control><Id>c</Id></Control></ControlList>");
    EXPECT_STREQ(rec->ControlList.Control[0].Id, "c");
    EXPECT_STREQ(rec->ControlList.Control[1].Id, "b");
    EXPECT_EQ(rec->ControlList.ArraySize, 2);
}

TEST(ReplyDecoder, ValueListIsLaidOutByItsFieldSize) {
    // The table row gives each Value a slot of 32 bytes and at most 16 slots, 512 bytes in all.
    // The decoder steps by this spacing, so it has to equal the size of one text in _ValueList or
    // the entries would land between the slots.
    EXPECT_EQ(XMLToStruct_ValueListCount, 2u);
    EXPECT_EQ(XMLToStruct_ValueList[1].spacing, 32u);
    EXPECT_EQ(XMLToStruct_ValueList[1].maxRepeat, 16);

    std::string values;
    for (int i = 0; i < 20; ++i) values += "<Value>v" + std::to_string(i) + "</Value>";
    // Twenty-one values meet sixteen slots. The 40 letters are cut to 31 plus a terminator in slot
    // 0, then v0 to v14 fill slots 1 to 15, and v15 to v19 are dropped. The count of 40 becomes
    // 16.
    auto rec = decodeScreen(
        "<ControlList><Control><StaticMultipleSelectionControl><ValueList><ArraySize>40</ArraySize>"
        "<Value>" + std::string(40, 'L') + "</Value>" + values +
        "</ValueList></StaticMultipleSelectionControl></Control></ControlList>");
    const _ValueList& list = rec->ControlList.Control[0].StaticMultipleSelectionControl.ValueList;
    EXPECT_EQ(list.ArraySize, 16);
    EXPECT_EQ(std::string(list.Value[0]), std::string(31, 'L'));
    EXPECT_STREQ(list.Value[1], "v0");
    EXPECT_STREQ(list.Value[15], "v14");
    // Nothing spilled into the field after the list.
    EXPECT_EQ(rec->ControlList.Control[0].StaticMultipleSelectionControl.ListType, 0);
}

// Each field keeps as many whole UTF-8 characters as fit before its terminator. In Language the
// three-byte character after 31 letters is dropped entirely; in CustomName a 31st byte would be
// half of the sixteenth character, so 30 remain. The two Message fields differ in size, keeping
// 255 bytes in a control and 511 in the screen.
TEST(ReplyDecoder, OverlongTextsAreCutAtACharacterAndTerminated) {
    std::string e20;
    for (int i = 0; i < 20; ++i) e20 += "\xC3\xA9";  // 40 bytes of two-byte characters
    auto rec = decodeScreen("<Language>" + std::string(31, 'j') + "\xE6\x97\xA5</Language>"
                            "<ControlList><Control><CustomName>" + e20 + "</CustomName>"
                            "<Message>" + std::string(5000, 'm') + "</Message>"
                            "<Id>" + std::string(16, 'i') + "</Id></Control></ControlList>"
                            "<Screen><Message>" + std::string(700, 's') + "</Message></Screen>");
    EXPECT_EQ(std::string(rec->Language), std::string(31, 'j'));
    const _Control& c = rec->ControlList.Control[0];
    EXPECT_EQ(strlen(c.CustomName), 30u);  // 15 whole characters
    EXPECT_EQ(std::string(c.CustomName), e20.substr(0, 30));
    EXPECT_EQ(std::string(c.Message), std::string(255, 'm'));
    EXPECT_EQ(std::string(c.Id), std::string(15, 'i'));
    EXPECT_EQ(c.UsageType, 0);  // the field after the identifier is untouched
    EXPECT_EQ(std::string(rec->Screen.Message), std::string(511, 's'));
}

// Entities are resolved before a text is stored. Message begins with an element, so even the
// "tail" behind it is ignored. In Id, &#x41; is the letter A and &#0; puts a zero character behind
// it, where the C string ends; the Z is never seen.
TEST(ReplyDecoder, EntitiesAndMixedContent) {
    auto rec = decodeScreen("<ControlList><Control><CustomName>A&amp;B &lt;1&gt;</CustomName>"
                            "<Message><b>bold</b>tail</Message><Id>&#x41;&#0;Z</Id></Control></ControlList>");
    EXPECT_STREQ(rec->ControlList.Control[0].CustomName, "A&B <1>");
    EXPECT_STREQ(rec->ControlList.Control[0].Message, "");
    EXPECT_STREQ(rec->ControlList.Control[0].Id, "A");
}

// The arguments are checked before the reply is searched. "<a/>" is well formed, but a name
// without a row in resTable, such as "m:AppResNothing", gives -50 and not -2. A record even one
// byte too small is refused as well, because the tables would write up to its full size.
TEST(ReplyDecoder, MalformedRepliesGiveDefinedResults) {
    auto rec = QLTCreateMiddleServerSetting();
    const char* name = "m:AppResGetMiddleServerSetting";
    EXPECT_EQ(GetStructFromRes(nullptr, 0, name, -1, rec.get(), sizeof *rec), -50);
    EXPECT_EQ(GetStructFromRes("<a/>", 4, nullptr, -1, rec.get(), sizeof *rec), -50);
    EXPECT_EQ(GetStructFromRes("<a/>", 4, name, -1, nullptr, sizeof *rec), -50);
    EXPECT_EQ(GetStructFromRes("<a/>", 4, name, -1, rec.get(), sizeof *rec - 1), -50);  // record too small
    EXPECT_EQ(GetStructFromRes(std::string_view("<a/>"), "m:AppResGetDeviceInfo", 2, rec.get()), -50);
    EXPECT_EQ(GetStructFromRes(std::string_view("<a/>"), "m:AppResNothing", -1, rec.get()), -50);

    // Half a reply leaves its tags unclosed, so it fails as a whole with -1 instead of producing a
    // partly filled record. The response name is compared with its prefix, which is why the same
    // body under an element without "m:" gives -2.
    EXPECT_EQ(GetStructFromRes(std::string_view(""), name, -1, rec.get()), -1);
    EXPECT_EQ(GetStructFromRes(std::string_view("HTTP/1.1 500"), name, -1, rec.get()), -1);
    std::string cut = soap(name, kScreenBody);
    cut.resize(cut.size() / 2);
    EXPECT_EQ(GetStructFromRes(cut, name, -1, rec.get()), -1);
    EXPECT_EQ(GetStructFromRes(soap("m:AppResGetAuthCapability", ""), name, -1, rec.get()), -2);
    EXPECT_EQ(GetStructFromRes(soap("AppResGetMiddleServerSetting", kScreenBody), name, -1, rec.get()), -2);

    // An empty response element decodes to a zeroed record.
    memset(rec.get(), 0x33, sizeof *rec);
    EXPECT_EQ(GetStructFromRes(soap(name, ""), name, -1, rec.get()), 0);
    // Compared as raw bytes, padding included, so the decoder has to clear the record as one
    // block; zeroing it field by field could leave 0x33 between the fields.
    static const _MiddleServerSetting zero{};
    EXPECT_EQ(memcmp(rec.get(), &zero, sizeof zero), 0);

    EXPECT_EQ(GetStructFromResRecursive(pugi::xml_node(), XMLToStruct_MiddleServerSetting,
                                        XMLToStruct_MiddleServerSettingCount, rec.get(), sizeof *rec),
              -1);
}

// Puts the response element under 100000 levels and as many again inside Message, all properly
// closed, plus 5000 Screens nested in a Screen. The lookup and the decoding must both finish with
// 0, so neither may spend a stack frame on every level of the document.
TEST(ReplyDecoder, HostileNestingAndVolume) {
    const char* name = "m:AppResGetMiddleServerSetting";
    // Deep nesting around the response element and inside a field.
    std::string deep = repeat("<x>", 100000) + "<" + name + "><Language>en</Language><Screen><Message>" +
                       repeat("<y>", 100000) + repeat("</y>", 100000) + "</Message>" + repeat("<Screen>", 5000) +
                       repeat("</Screen>", 5000) + "</Screen></" + name + ">" + repeat("</x>", 100000);
    auto rec = QLTCreateMiddleServerSetting();
    EXPECT_EQ(GetStructFromRes(deep, name, -1, rec.get()), 0);
    EXPECT_STREQ(rec->Language, "en");

    // Many repeats beyond every limit.
    rec = decodeScreen("<ControlList>" + repeat("<Control><Type>1</Type></Control>", 20000) + "</ControlList>");
    EXPECT_EQ(rec->ControlList.Control[99].Type, 1);
    // No ArraySize was sent, so the count stays 0 although all 100 entries were filled. The count
    // comes from that element alone and is not worked out from the repeats.
    EXPECT_EQ(rec->ControlList.ArraySize, 0);
}

// GetStructFromRes accepts just the replies listed in this table, so a new reply type needs a row
// here along with its field table. Each recordSize has to follow the record's sizeof, since it
// describes the memory a caller must provide.
TEST(ReplyDecoder, ResponseTableNamesTheDecodedReplies) {
    ASSERT_EQ(resTableCount, 3u);
    EXPECT_STREQ(resTable[0].name, "m:AppResGetAuthCapability");
    EXPECT_EQ(resTable[0].recordSize, sizeof(AuthCapability));
    EXPECT_STREQ(resTable[1].name, "m:AppResGetMiddleServerSetting");
    EXPECT_EQ(resTable[1].recordSize, sizeof(_MiddleServerSetting));
    EXPECT_STREQ(resTable[2].name, "m:AppResGetPrinterEncryptionSetting");
    for (size_t i = 0; i < resTableCount; ++i) EXPECT_EQ(resTable[i].item, kQLTReqItemAny);
}

}  // namespace
