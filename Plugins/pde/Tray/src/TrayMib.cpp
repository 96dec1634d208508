// The paper in each tray and the device's custom media, read by SNMP at the
// OIDs of the tray model and turned into PPD choices by scoring key tables.
#include <syslog.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "tray/TrayModel.h"
#include "pde/Device.h"

namespace {

// Guards debugSink, which one thread may replace while another is writing a line.
std::mutex sinkLock;
std::function<void(const std::string&)> debugSink;

void debugLine(const std::string& line) {
    // The lock is held while the sink runs. A sink must therefore not call TrUtilSetDebugSink or
    // cause another debug line, because std::mutex can't be locked twice by the same thread.
    std::lock_guard<std::mutex> hold(sinkLock);
    if (debugSink) debugSink(line);
    else syslog(LOG_DEBUG, "%s", line.c_str());
}

std::string text(const cf::Value& v) { return v.asString() ? *v.asString() : "(null)"; }

// A null flag means that the caller offers no way to cancel.
bool cancelled(std::atomic<int32_t>* flag) { return flag && flag->load() != 0; }

// One INTEGER value: the code, with *value set on 0.
int32_t readInteger(ZRSession session, const std::string& oid, int32_t* value, std::atomic<int32_t>* cancelFlag) {
    // The buffer has the fixed size used for MIB answers, and the integer is taken from its first
    // bytes. On a failing code *value isn't written, so callers give it a starting value.
    alignas(int32_t) char buffer[kPDEMibBufferSize] = {};
    int32_t rc = PDECoreGetMibValue(session, kPDEMibInteger, oid.c_str(), buffer, cancelFlag, 0);
    if (rc == 0) std::memcpy(value, buffer, sizeof *value);
    return rc;
}

// The six paper values of a tray or medium, in the order of the key-table fields.
struct PaperValues {
    // -1 stands for no value. It stays when a property isn't asked for, when the read fails and
    // when the read is cancelled; only a failed read also sets the flag below.
    int32_t v[6] = {-1, -1, -1, -1, -1, -1};
    bool unreadable[6] = {};  // asked, but the answer was no number
};

// One loop serves both trays and custom media; the caller passes the member pointers. Entry i of
// options must belong to kTrPaperCodes[i], because the code selects the spec while the pointer
// selects the OID.
template <typename Item>
int32_t readPaperValues(TrContext* model, Item& item, TrOption Item::*const (&options)[6], ZRSession session,
                        std::atomic<int32_t>* cancelFlag, PaperValues* out) {
    for (int i = 0; i < 6; ++i) {
        const TrProperty* p = TrUtilProperty(kTrPaperCodes[i]);
        const TrOption& option = item.*options[i];
        // A property without a base OID in the device data, or an item without a device index,
        // isn't asked for. Its value stays -1 and it doesn't count as unreadable.
        if (!(model->*p->spec).isEnable || option.oid.empty()) continue;
        int32_t value = -1;
        int32_t rc = readInteger(session, option.oid, &value, cancelFlag);
        // Once the flag is set the answer is dropped, even a successful one, and is not recorded
        // as unreadable.
        if (cancelled(cancelFlag)) continue;
        if (rc == 0) out->v[i] = value;
        else if (TrUtilIsDeviceLost(rc)) return rc;
        else out->unreadable[i] = true;
    }
    return 0;
}

// The order has to match kTrPaperCodes and the fields of PaperValues. The custom size comes last
// because the scoring loops stop after the first five.
constexpr TrOption TrListItem::*kTrayPaperOptions[6] = {
    &TrListItem::optMediaType,   &TrListItem::optMediaColor, &TrListItem::optMediaHole,
    &TrListItem::optMediaWeight, &TrListItem::optSecondSide, &TrListItem::optCustomPSize};
constexpr TrOption CmListItem::*kMediumPaperOptions[6] = {
    &CmListItem::optMediaType,   &CmListItem::optMediaColor, &CmListItem::optMediaHole,
    &CmListItem::optMediaWeight, &CmListItem::optSecondSide, &CmListItem::optCustomPSize};

// Rates how well a key-table row fits the device values: 1 up for an equal value, 1 down for a
// different value that the row demands, nothing for a differing negative row value. A row of
// 3,-1,-1,-1,-1 against a device of 3,1,-1,-1,-1 gets 1+0+1+1+1 = 4, since two equal -1 values
// also count as a match. Scores run from -5 to 5.
int32_t scoreOf(const TrKeyItem& row, const int32_t (&device)[5]) {
    const int32_t rowValues[5] = {row.mediaType, row.mediaColor, row.mediaHole, row.mediaWeight, row.secondSide};
    int32_t score = 0;
    for (int i = 0; i < 5; ++i) {
        if (rowValues[i] == device[i]) score += 1;
        else if (rowValues[i] >= 0) score -= 1;
    }
    return score;
}

}  // namespace

void TrUtilSetDebugSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> hold(sinkLock);
    debugSink = std::move(sink);
}

// These two codes make a reader give up at once; other failures are handled value by value.
bool TrUtilIsDeviceLost(int32_t code) { return code == kPDEDeviceNoAnswer || code == kPDEDeviceNoAddress; }

int32_t TrUtilGetTrayMIBStatusArgument(TrContext* model, int64_t index, int32_t* status, ZRSession session,
                                       std::atomic<int32_t>* cancelFlag) {
    if (!model || index < 0 || index >= model->trayCount) return kTrReadIndexOutOfRange;
    const TrListItem& tray = model->trayList[static_cast<size_t>(index)];
    // A disabled tray is not asked. The result is 0 and *status is unchanged, so the caller must
    // set it beforehand.
    if (!tray.isEnabled) return 0;
    if (tray.optInputSlot.oid.empty()) return kTrReadNoStatusOid;
    int32_t value = 0;
    int32_t rc = readInteger(session, tray.optInputSlot.oid, &value, cancelFlag);
    if (rc == 0 && status) *status = value;
    return rc;
}

// Picks the key-table row with the highest score and gives its key if the PPD option has such a
// choice. The result is 1 as soon as one leading row was a choice, so callers must also be ready
// for a null key.
int TrUtilFindOptionKey(const TrSpec* spec, int32_t mediaType, int32_t mediaColor, int32_t mediaHole,
                        int32_t mediaWeight, int32_t secondSide, cf::Value* result, bool debug) {
    if (!spec || !spec->ppd || !result) return 0;
    *result = cf::Value();
    const int32_t device[5] = {mediaType, mediaColor, mediaHole, mediaWeight, secondSide};
    // Lower than the worst possible score of -5, so the first row is always taken as a candidate.
    int32_t best = -100;
    int found = 0;
    for (const TrKeyItem& row : spec->keyTable) {
        int32_t score = scoreOf(row, device);
        if (score <= best) continue;  // an equal score keeps the earlier row
        best = score;
        // A better row whose key is no PPD choice still wins and empties the result. If a valid
        // row scores 1 and a later unknown key scores 3, the function returns 1 with a null key.
        bool isChoice = PPDUIOptionKeyToIndex(spec->ppd.get(), row.key) >= 0;
        *result = isChoice ? row.key : cf::Value();
        if (isChoice) found = 1;
        if (debug) debugLine("[Tray-Mib-Debug]found " + text(*result) + "(MatchNum = " + std::to_string(score) + ")");
    }
    if (debug) debugLine("[Tray-Mib-Debug]----------found Option >>>" + text(*result) + "<<<----------");
    return found;
}

// Reads the paper values of one tray and turns them into PPD choices in the model. The checks come
// first: a lost device, an unusable tray or a lack of usable values returns before an option is
// changed.
int32_t TrUtilGetTrayMIBOptionArgument(TrContext* model, int64_t index, ZRSession session,
                                       std::atomic<int32_t>* cancelFlag) {
    if (!model || index < 0 || index >= model->trayCount) return kTrReadIndexOutOfRange;
    TrListItem& tray = model->trayList[static_cast<size_t>(index)];
    const TrDebug& dbg = model->debug;
    PaperValues values;
    // In loop-back mode the values come from the configuration, and neither the tray status nor
    // the paper OIDs are read.
    if (dbg.bLoopBackEnable) {
        if (dbg.bDispEnable) debugLine("[Tray-Mib-Debug]Debug mode(read from plist data)");
        const int32_t loopBack[6] = {dbg.mibMediaType,   dbg.mibMediaColor, dbg.mibMediaHole,
                                     dbg.mibMediaWeight, dbg.mibSecondSide, dbg.mibCustomPSize};
        std::memcpy(values.v, loopBack, sizeof loopBack);
    } else {
        int32_t status = 0;
        int32_t rc = TrUtilGetTrayMIBStatusArgument(model, index, &status, session, cancelFlag);
        // Other status failures don't stop the read. A tray without a status OID, for example,
        // gives kTrReadNoStatusOid and goes on with status 0.
        if (TrUtilIsDeviceLost(rc)) return rc;
        if (rc == 0 && (static_cast<uint32_t>(status) & kTrStatusUnusableBit)) return kTrReadTrayUnusable;
        rc = readPaperValues(model, tray, kTrayPaperOptions, session, cancelFlag, &values);
        if (rc != 0) return rc;
    }
    if (dbg.bDispEnable) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "[Tray-Mib-Debug]MediaType = %d,MediaColor = %d,MediaHole = %d,MediaWeight = %d,"
                      "SecondSide = %d,CustomPSize=%d",
                      values.v[0], values.v[1], values.v[2], values.v[3], values.v[4], values.v[5]);
        debugLine(line);
    }
    bool anyUsable = false;
    // The custom size, value 5, is left out: alone it can't select a row in a key table.
    for (int i = 0; i < 5; ++i) anyUsable = anyUsable || values.v[i] >= 0;
    if (!anyUsable) return kTrReadNoUsableValue;
    // The five values are scored together for each property, but against that property's own key
    // table. The paper color can thus depend on the media type as well.
    for (int i = 0; i < 5; ++i) {
        // A value the device could not give leaves its property as it was: scored
        // without it, every row would tie and the first one win.
        if (values.unreadable[i]) continue;
        const TrProperty* p = TrUtilProperty(kTrPaperCodes[i]);
        cf::Value key;
        if (TrUtilFindOptionKey(&(model->*p->spec), values.v[0], values.v[1], values.v[2], values.v[3], values.v[4],
                                &key, dbg.bDispEnable) == 1)
            TrUtilUpdateOption(&(tray.*p->option), key);
    }
    // Only the value 1 means Enable. Any other value, including the -1 of a property that wasn't
    // asked for, gives Disable, while a failed read keeps the former choice.
    if (model->specCustomPSize.hasPPDKey && !values.unreadable[5])
        TrUtilUpdateOption(&tray.optCustomPSize, cf::Value::string(values.v[5] == 1 ? "Enable" : "Disable"));
    return 0;
}

int32_t TrUtilGetCustomPaperMIBOptionArgument(TrContext* model, int64_t index, ZRSession session,
                                              std::atomic<int32_t>* cancelFlag) {
    if (!model || index < 0 || index >= model->customMediaCount) return kTrReadIndexOutOfRange;
    CmListItem& medium = model->customMediaList[static_cast<size_t>(index)];
    // Keeps the error of the name read. The paper values are still read and stored, and the error
    // is returned at the end unless a later step returns its own code.
    int32_t answer = 0;
    if (!medium.optMediaTypeName.oid.empty()) {
        char buffer[kPDEMibBufferSize] = {};
        int32_t rc = PDECoreGetMibValue(session, kPDEMibOctetString, medium.optMediaTypeName.oid.c_str(), buffer,
                                        cancelFlag, 0);
        if (TrUtilIsDeviceLost(rc)) return rc;
        // strnlen bounds the name by the buffer size, in case the answer fills the buffer without
        // a terminating zero.
        if (rc == 0) medium.optMediaTypeName.key = cf::Value::string(std::string(buffer, strnlen(buffer, sizeof buffer)));
        else answer = rc;
    }
    PaperValues values;
    int32_t rc = readPaperValues(model, medium, kMediumPaperOptions, session, cancelFlag, &values);
    if (rc != 0) return rc;
    // The other values can't replace the media type here, because the scoring below uses nothing
    // else.
    if (values.v[0] < 0) return kTrReadNoUsableValue;
    for (int i = 0; i < 5; ++i) {
        const TrProperty* p = TrUtilProperty(kTrPaperCodes[i]);
        const TrSpec& spec = model->*p->spec;
        // The other four device values are passed as 0. For media type 3 a row of 3,-1,-1,-1,-1
        // scores 1, while a row of 3,0,0,0,0 scores 5 and is preferred.
        cf::Value key;
        // Only the media-type value names a custom medium's choices.
        if (TrUtilFindOptionKey(&spec, values.v[0], 0, 0, 0, 0, &key, model->debug.bDispEnable) != 1 || key.isNull())
            continue;
        TrUtilUpdateOption(&(medium.*kMediumPaperOptions[i]), CreateSecondSideAddValueStr(medium.key, key, &spec));
    }
    return answer;
}

// Carries the second-side mark of a medium over to another option's key. A medium ending in _2nd
// turns the key Thick into Thick_2nd; if the PPD option lacks that choice the result is NoSetting.
// A medium or key that is no string, or a null spec, gives a null value.
cf::Value CreateSecondSideAddValueStr(const cf::Value& mediumKey, const cf::Value& key, const TrSpec* spec) {
    const std::string* medium = mediumKey.asString();
    const std::string* base = key.asString();
    if (!medium || !base || !spec) return {};
    std::string candidate = *base;
    const std::string tail = "_2nd";
    // The length is tested first, because size() is unsigned and the subtraction would wrap for a
    // shorter name.
    if (medium->size() >= tail.size() && medium->compare(medium->size() - tail.size(), tail.size(), tail) == 0)
        candidate += tail;
    cf::Value value = cf::Value::string(candidate);
    if (spec->ppd && PPDUIOptionKeyToIndex(spec->ppd.get(), value) >= 0) return value;
    return cf::Value::string("NoSetting");
}
