/*
 * Reads the printed JSON back and compares it with the live controls, found by the ids the JSON
 * itself carries. Pane texts are compared first, then the chart's dimensions, then its table.
 */
#include "testing/shown_results.h"

#include <vector>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "static_graph.h"

namespace sysid::gui::testing {

void ExpectDialogShowsJson(const Dialog& dialog, const std::string& json) {
  const QJsonObject printed = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
  const QJsonObject panes = printed["panes"].toObject();
  // Text that does not parse becomes an empty object and fails here, with the text in the message.
  EXPECT_EQ(panes.size(), 3) << json;
  for (auto pane = panes.begin(); pane != panes.end(); ++pane) {
    EXPECT_EQ(dialog.Bind<StaticGraph>(pane.key().toInt()).text(), pane.value().toString().toStdString())
        << "pane " << pane.key().toStdString();
  }
  const QJsonObject chart = printed["chart"].toObject();
  const StaticGraph& shown = dialog.Bind<StaticGraph>(chart["control"].toInt());
  // These are fatal because the copy below takes its length from count() * series(): 4 by 2 reads
  // 8 integers.
  ASSERT_EQ(shown.count(), chart["count"].toInt());
  ASSERT_EQ(shown.series(), chart["series"].toInt());
  EXPECT_EQ(shown.mode(), chart["mode"].toInt());
  ASSERT_NE(shown.data(), nullptr);
  const std::vector<int> table(shown.data().get(), shown.data().get() + shown.count() * shown.series());
  std::vector<int> data;
  for (const QJsonValue& value : chart["data"].toArray()) data.push_back(value.toInt());
  EXPECT_EQ(table, data);
}

}  // namespace sysid::gui::testing
