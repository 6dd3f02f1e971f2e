// Inflating one 100 MB worksheet-like part written by our zip writer.
#include <benchmark/benchmark.h>

#include <string>

#include "xlsx/zip/reader.h"
#include "xlsx/zip/writer.h"

namespace {

std::vector<std::uint8_t> sheet_part(std::size_t size) {
  std::string xml;
  xml.reserve(size + 128);
  for (std::size_t r = 1; xml.size() < size; ++r) {
    const std::string row = std::to_string(r);
    xml += "<row r=\"" + row + "\"><c r=\"A" + row + "\"><v>" + std::to_string(r * 7919 % 100003) +
           "</v></c><c r=\"B" + row + "\" t=\"s\"><v>" + std::to_string(r % 977) + "</v></c></row>";
  }
  xml.resize(size);
  return {xml.begin(), xml.end()};
}

void BM_InflateSheetPart(benchmark::State& state) {
  const std::size_t size = 100'000'000;
  xlsx::PackagePartList list;
  add_package_part(list, "xl/worksheets/sheet1.xml", sheet_part(size));
  const auto zip = xlsx::write_zip_package(std::move(list));
  const auto archive = xlsx::read_central_directory(*zip);
  for (auto _ : state) {
    auto part = xlsx::read_zip_entry(*archive, "xl/worksheets/sheet1.xml");
    benchmark::DoNotOptimize(part->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["ratio"] = double(size) / double(zip->size());
}
BENCHMARK(BM_InflateSheetPart)->Unit(benchmark::kMillisecond);

}  // namespace
