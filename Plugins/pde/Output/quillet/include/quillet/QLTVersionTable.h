// Which interface versions of the device's web service offer which operation.
#pragma once

#include <cstdint>

#include "quillet/QLTTypes.h"

// Supported versions of one operation; a list ends with 0.0.
struct QLTSupportEntry {
    uint32_t operationID;
    const double* versions;
};

inline constexpr double VERSION_3_0_LATER[] = {3.0, 3.1, 0.0};
inline constexpr double VERSION_3_1_LATER[] = {3.1, 0.0};

// Ends with the row of id 0.
inline constexpr QLTSupportEntry QLTSupportTable[] = {
    {kQLTOpConfigurationCheck, VERSION_3_0_LATER},
    {kQLTOpAccessInit, VERSION_3_0_LATER},
    {kQLTOpAccessEnd, VERSION_3_0_LATER},
    {kQLTOpGetErrorDetail, VERSION_3_0_LATER},
    {kQLTOpGetAuthCapability, VERSION_3_0_LATER},
    {kQLTOpLogin, VERSION_3_0_LATER},
    {kQLTOpLogout, VERSION_3_0_LATER},
    {kQLTOpGetDeviceInfo, VERSION_3_0_LATER},
    {kQLTOpGetDeviceInfoDetail, VERSION_3_0_LATER},
    {kQLTOpGetPrinterEncryptionSetting, VERSION_3_0_LATER},
    {kQLTOpGetDevicePermanentSetting, VERSION_3_0_LATER},
    {kQLTOpGetFileInfo, VERSION_3_0_LATER},
    {kQLTOpGetMiddleServerSetting, VERSION_3_1_LATER},
    {0, nullptr},
};

// 1 when the version is one of the operation's versions (compared exactly), else 0.
int mCheckQLTVersion(uint32_t operationID, double version);
