// The device models of the driver family and their job-ticket keys.
#pragma once

#include <cstdint>

struct MyPrinterModelEntry {
    const char* manufacturer;
    const char* product;
    const char* shortModelName;
    int32_t encryptionType;
    int32_t encryptionKeyID;
    int32_t encryptionModelID;
};

constexpr int kMyPrinterModelCount = 36;

// True when a row's manufacturer and product equal the arguments exactly;
// the first such row's index (or -1) goes to outIndex when it is not null.
bool MyPPDModelIsSupported(const char* manufacturer, const char* product, int* outIndex);
int32_t MyPPDModelGetEncryptionType(int index);
int32_t MyPPDModelGetEncryptionKeyID(int index);
int32_t MyPPDModelGetEncryptionModelID(int index);
// The row's short model name; owned by the table.
const char* MyPPDModelGetJobTicketKey(int index);
