#include "models/ModelTable.h"

#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <string>

#include "common/SystemInfo.h"
#include "zr_paths.h"

TEST(ModelTable, FindsExactRowsOnly) {
    int index = 99;
    ASSERT_TRUE(MyPPDModelIsSupported("VELORAN", "VELORAN 48Q-5t", &index));
    EXPECT_EQ(index, 0);
    EXPECT_STREQ(MyPPDModelGetJobTicketKey(index), "48Q-5t");

    struct Case { const char* manufacturer; const char* product; } misses[] = {
        {"VELORA", "VELORAN 48Q-5t"},   // a prefix of the manufacturer
        {"VELORAN", "VELORAN 48Q"},     // a prefix of the product
        {"veloran", "VELORAN 48Q-5t"},  // case counts
        {"VELORAN", ""},
        {"", "VELORAN 48Q-5t"},
        {nullptr, "VELORAN 48Q-5t"},
    };
    for (const auto& c : misses) {
        index = 99;
        EXPECT_FALSE(MyPPDModelIsSupported(c.manufacturer, c.product, &index)) << (c.product ? c.product : "null");
        EXPECT_EQ(index, -1);
    }
    EXPECT_FALSE(MyPPDModelIsSupported("VELORAN", "nothing", nullptr));
}

TEST(ModelTable, EveryRowIsReachableAndDistinct) {
    for (int i = 0; i < kMyPrinterModelCount; ++i) {
        const char* key = MyPPDModelGetJobTicketKey(i);
        ASSERT_NE(key, nullptr);
        EXPECT_GT(MyPPDModelGetEncryptionType(i), 0);
        EXPECT_GT(MyPPDModelGetEncryptionModelID(i), 0);
    }
    EXPECT_EQ(MyPPDModelGetJobTicketKey(kMyPrinterModelCount), nullptr);
    int a = -1, b = -1;
    EXPECT_TRUE(MyPPDModelIsSupported("VELORAN", "VELORAN 20Q-5t Pro PS", &a));
    EXPECT_TRUE(MyPPDModelIsSupported("VELORAN", "VELORAN 20Q-5t Pro", &b));
    EXPECT_NE(a, b);
    EXPECT_EQ(std::string(MyPPDModelGetJobTicketKey(a)), "20Q-5t");
}

// The driver's own PPD names a row of the table in the form the system reads
// it (the manufacturer as given, the product text without its parentheses),
// and that row's short name is the model folder the filter and the dialogs use.
TEST(ModelTable, TheDriversPpdIsARowWhoseKeyIsTheModelFolder) {
    const std::string path = std::string(ZR_SOURCE_DIR) + "/Resources/ppd/VELORAN-48Q-5t.ppd";
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    ASSERT_NE(ppd, nullptr) << path;
    const std::string product = CreateProductNameCFStringFromPPD(ppd).text();
    int index = -1;
    EXPECT_TRUE(MyPPDModelIsSupported(ppd->manufacturer, product.c_str(), &index)) << product;
    ASSERT_GE(index, 0);
    EXPECT_STREQ(MyPPDModelGetJobTicketKey(index), ZR_MODEL_FOLDER);
    EXPECT_FALSE(MyPPDModelIsSupported(ppd->manufacturer, ppd->product, nullptr)) << "the parentheses are not the name";
    ppdClose(ppd);
}
