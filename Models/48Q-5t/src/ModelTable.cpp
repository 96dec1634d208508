/*
 * Looks up a printer by manufacturer and product in a fixed table and hands out the row's index,
 * which the getters take to read the other columns. The table must have exactly
 * kMyPrinterModelCount rows: more do not compile, and missing ones would be zero-filled, giving
 * strcmp null pointers. Inserting a row in the middle shifts the indexes after it.
 */
#include "models/ModelTable.h"

#include <cstring>

namespace {

// manufacturer, product, short model name, encryption type, key ID, model ID
constexpr MyPrinterModelEntry kModels[kMyPrinterModelCount] = {
    {"VELORAN", "VELORAN 48Q-5t", "48Q-5t", 1, 48, 19456},
    {"VELORAN", "VELORAN 48Q-5t PS", "48Q-5t", 1, 48, 19457},
    {"VELORAN", "VELORAN 48Q-5te", "48Q-5t", 1, 48, 19458},
    {"VELORAN", "VELORAN 48Q-5te PS", "48Q-5t", 1, 48, 19459},
    {"VELORAN", "VELORAN 48Q-5t Pro", "48Q-5t", 2, 48, 19460},
    {"VELORAN", "VELORAN 48Q-5t Pro PS", "48Q-5t", 2, 48, 19461},
    {"VELORAN", "VELORAN 40Q-5t", "40Q-5t", 1, 49, 19462},
    {"VELORAN", "VELORAN 40Q-5t PS", "40Q-5t", 1, 49, 19463},
    {"VELORAN", "VELORAN 40Q-5te", "40Q-5t", 1, 49, 19464},
    {"VELORAN", "VELORAN 40Q-5te PS", "40Q-5t", 1, 49, 19465},
    {"VELORAN", "VELORAN 40Q-5t Pro", "40Q-5t", 2, 49, 19466},
    {"VELORAN", "VELORAN 40Q-5t Pro PS", "40Q-5t", 2, 49, 19467},
    {"VELORAN", "VELORAN 36Q-5t", "36Q-5t", 1, 50, 19468},
    {"VELORAN", "VELORAN 36Q-5t PS", "36Q-5t", 1, 50, 19469},
    {"VELORAN", "VELORAN 36Q-5te", "36Q-5t", 1, 50, 19470},
    {"VELORAN", "VELORAN 36Q-5te PS", "36Q-5t", 1, 50, 19471},
    {"VELORAN", "VELORAN 36Q-5t Pro", "36Q-5t", 2, 50, 19472},
    {"VELORAN", "VELORAN 36Q-5t Pro PS", "36Q-5t", 2, 50, 19473},
    {"VELORAN", "VELORAN 30Q-5t", "30Q-5t", 1, 51, 19474},
    {"VELORAN", "VELORAN 30Q-5t PS", "30Q-5t", 1, 51, 19475},
    {"VELORAN", "VELORAN 30Q-5te", "30Q-5t", 1, 51, 19476},
    {"VELORAN", "VELORAN 30Q-5te PS", "30Q-5t", 1, 51, 19477},
    {"VELORAN", "VELORAN 30Q-5t Pro", "30Q-5t", 2, 51, 19478},
    {"VELORAN", "VELORAN 30Q-5t Pro PS", "30Q-5t", 2, 51, 19479},
    {"VELORAN", "VELORAN 25Q-5t", "25Q-5t", 1, 52, 19480},
    {"VELORAN", "VELORAN 25Q-5t PS", "25Q-5t", 1, 52, 19481},
    {"VELORAN", "VELORAN 25Q-5te", "25Q-5t", 1, 52, 19482},
    {"VELORAN", "VELORAN 25Q-5te PS", "25Q-5t", 1, 52, 19483},
    {"VELORAN", "VELORAN 25Q-5t Pro", "25Q-5t", 2, 52, 19484},
    {"VELORAN", "VELORAN 25Q-5t Pro PS", "25Q-5t", 2, 52, 19485},
    {"VELORAN", "VELORAN 20Q-5t", "20Q-5t", 1, 53, 19486},
    {"VELORAN", "VELORAN 20Q-5t PS", "20Q-5t", 1, 53, 19487},
    {"VELORAN", "VELORAN 20Q-5te", "20Q-5t", 1, 53, 19488},
    {"VELORAN", "VELORAN 20Q-5te PS", "20Q-5t", 1, 53, 19489},
    {"VELORAN", "VELORAN 20Q-5t Pro", "20Q-5t", 2, 53, 19490},
    {"VELORAN", "VELORAN 20Q-5t Pro PS", "20Q-5t", 2, 53, 19491},
};

// Guards each getter, so the -1 of a failed lookup can be passed on without reading outside the
// table: valid indexes run from 0 to 35.
bool validIndex(int index) { return index >= 0 && index < kMyPrinterModelCount; }

}  // namespace

bool MyPPDModelIsSupported(const char* manufacturer, const char* product, int* outIndex) {
    // Set before any return, so a caller who reuses a variable is not left with the index of an
    // earlier lookup.
    if (outIndex) *outIndex = -1;
    // Null has to be ruled out before strcmp sees it.
    if (!manufacturer || !product || !*manufacturer || !*product) return false;
    for (int i = 0; i < kMyPrinterModelCount; ++i) {
        // Both columns must match in full: "VELORAN 48Q-5t" finds row 0 and not row 1, whose
        // product goes on with " PS".
        if (strcmp(kModels[i].manufacturer, manufacturer) == 0 && strcmp(kModels[i].product, product) == 0) {
            if (outIndex) *outIndex = i;
            return true;
        }
    }
    return false;
}

// A bad index gives 0, a type no row has.
int32_t MyPPDModelGetEncryptionType(int index) { return validIndex(index) ? kModels[index].encryptionType : 0; }
int32_t MyPPDModelGetEncryptionKeyID(int index) { return validIndex(index) ? kModels[index].encryptionKeyID : 0; }
int32_t MyPPDModelGetEncryptionModelID(int index) { return validIndex(index) ? kModels[index].encryptionModelID : 0; }
// Rows share keys: 0 to 5 all give "48Q-5t", so a key does not identify a row.
const char* MyPPDModelGetJobTicketKey(int index) { return validIndex(index) ? kModels[index].shortModelName : nullptr; }
