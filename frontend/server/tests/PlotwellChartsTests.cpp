// The viewer's chart collections reach the front end only while the viewer
// is loaded by someone else; the front end never loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "PlotwellCharts.h"

TEST(PlotwellCharts, CollectionsComeOnlyFromALoadedViewer) {
  const std::string document = "/tmp/kestra-chart-collection.sdf";
  TIntf<IPlotwellChartCollection> charts;
  // Where the tests share a process another test may hold the viewer already.
  if (void* held = dlopen("Plotwell.so", RTLD_NOW | RTLD_NOLOAD)) {
    dlclose(held);
  } else {
    GetChartCollectionByFilename(document, charts);
    EXPECT_FALSE(charts);
    EXPECT_EQ(dlopen("Plotwell.so", RTLD_NOW | RTLD_NOLOAD), nullptr);  // the lookup loaded nothing
  }

  void* viewer = dlopen(KESTRA_ENGINE_DIR "/Plotwell.so", RTLD_NOW);
  ASSERT_NE(viewer, nullptr) << dlerror();
  auto open = reinterpret_cast<int32_t (*)(const char*)>(dlsym(viewer, "PlotwellHost_OpenDocument"));
  auto closeAll = reinterpret_cast<void (*)()>(dlsym(viewer, "PlotwellHost_CloseAll"));
  ASSERT_TRUE(open && closeAll);
  ASSERT_NE(open(document.c_str()), 0);
  GetChartCollectionByFilename(document, charts);
  ASSERT_TRUE(charts);
  // A document without charts has no current chart.
  TIntf<IPlotwellChart> chart;
  EXPECT_EQ(charts->GetCurrentChart(chart.Put()), E_FAIL);
  GetChartCollectionByFilename("/tmp/kestra-not-open.sdf", charts);
  EXPECT_FALSE(charts);
  closeAll();
  dlclose(viewer);
}
