#pragma once

// Rows shaped like a real office sheet: product keys, Chinese names, cities, addresses,
// categories, integers, prices, dates, e-mails and free notes, nearly all texts distinct.

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace veltrana::bench {

inline std::vector<std::string> officeRow(std::mt19937 &random, int row)
{
    static const char *surnames[] = { "王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
        "徐", "孙", "马", "朱", "胡", "郭", "何", "林", "罗", "高" };
    static const char *given[] = { "伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军",
        "洋", "勇", "艳", "杰", "娟", "涛", "明", "超", "秀兰", "霞" };
    static const char *cities[] = { "北京", "上海", "广州", "深圳", "成都", "杭州", "武汉", "西安",
        "南京", "重庆", "天津", "苏州" };
    static const char *roads[]
            = { "人民路", "解放路", "中山路", "建设路", "和平路", "胜利路", "长江路", "黄河路" };
    static const char *categories[]
            = { "办公用品", "电子产品", "日用百货", "食品饮料", "服装鞋帽", "家用电器" };
    static const char *noteWords[] = { "已核对", "待复查", "客户", "加急", "备货", "退换", "note",
        "OK", "第二批", "延期", "A区", "库存不足" };
    std::uniform_int_distribution<int> small(0, 1'000'000'000);
    auto pick = [&](int count) { return small(random) % count; };
    char buffer[64];
    std::vector<std::string> cells;
    std::snprintf(buffer, sizeof buffer, "SKU-%07d", row + 1);
    cells.emplace_back(buffer);
    cells.push_back(std::string(surnames[pick(20)]) + given[pick(20)] + given[pick(20)]);
    cells.emplace_back(cities[pick(12)]);
    cells.push_back(std::string(cities[pick(12)]) + "市" + roads[pick(8)]
            + std::to_string(pick(999) + 1) + "号" + std::to_string(pick(30) + 1) + "栋"
            + std::to_string(pick(2000) + 101) + "室");
    cells.emplace_back(categories[pick(6)]);
    cells.push_back(std::to_string(pick(100000)));
    std::snprintf(buffer, sizeof buffer, "%d.%02d", pick(10000), pick(100));
    cells.emplace_back(buffer);
    std::snprintf(buffer, sizeof buffer, "20%02d/%d/%d", 10 + pick(15), pick(12) + 1, pick(28) + 1);
    cells.emplace_back(buffer);
    std::snprintf(buffer, sizeof buffer, "user%07d@example.cn", row + 1);
    cells.emplace_back(buffer);
    std::string note;
    const int length = 16 + pick(13);
    while (static_cast<int>(note.size()) < length * 2)
        note += noteWords[pick(12)];
    cells.push_back(note + std::to_string(row));
    return cells;
}

}   // namespace veltrana::bench
