#include "core/report/ReportModel.h"

#include "ReportTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(ReportModel, SingleModeListsTheTracingsMethodsAndTheViewMethodsSamples) {
    CReportFixture f("report-model-single");
    f.view.setting.MethodName = QStringLiteral("downs"); // matched without regard to case
    CReportModel model(f.engine, &f.view, &f.patient);
    ASSERT_TRUE(model.Init());
    EXPECT_EQ(model.CurrentMethod(), QStringLiteral("Downs"));
    ASSERT_EQ(model.Samples().size(), 2u);
    EXPECT_EQ(model.Samples()[0].name, QStringLiteral("Default"));
    EXPECT_EQ(model.Samples()[1].name, kSecondSample);
    ASSERT_TRUE(model.ShownTable());
    EXPECT_EQ(model.ShownTable()->Name, QStringLiteral("Default"));
    EXPECT_EQ(f.view.setting.ResultMethodName, QStringLiteral("Downs"));
    EXPECT_EQ(f.view.methodType, f.engine.GetMethodType(QStringLiteral("Downs")));
}
