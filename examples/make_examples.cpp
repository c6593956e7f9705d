// Writes the two sample workbooks of this folder: 人员名单.xlsx (the people of a district office:
// name, ID number, address, phone) and 核对名单.xlsx (a list to check against it, with repeated
// entries, near misses and people who are not on file), and 上月名单.xlsx and 本月名单.xlsx (two
// versions of one list, for 核对差异: people moved, changed phone, left and joined).
//
//     make_examples <output folder>

#include <xlsxwriter.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using Row = std::vector<std::string>;

const char *Surnames[] = { "王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙",
    "马", "朱", "胡", "郭", "何", "林", "罗", "高" };
const char *GivenNames[] = { "伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "洋",
    "勇", "艳", "杰", "娟", "涛", "明", "超", "秀兰", "霞", "平", "刚", "桂英", "建华" };
const char *Districts[] = { "东城区", "西城区", "朝阳区", "海淀区", "丰台区", "石景山区" };
const char *Streets[] = { "和平里街道", "安定门街道", "建国门街道", "中关村街道", "学院路街道",
    "八里庄街道", "卢沟桥街道", "八角街道" };

// An 18-digit resident ID number with a valid check digit.
std::string idNumber(std::mt19937 &random)
{
    static const int weights[] = { 7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2 };
    static const char checks[] = "10X98765432";
    std::uniform_int_distribution<int> area(0, 5), year(1950, 2004), month(1, 12), day(1, 28),
            serial(0, 999);
    char body[32];
    std::snprintf(body, sizeof body, "1101%02d%04d%02d%02d%03d", area(random) + 1, year(random),
            month(random), day(random), serial(random));
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (body[i] - '0') * weights[i];
    return std::string(body) + checks[sum % 11];
}

bool writeBook(const std::string &path, const char *sheetName, const std::vector<Row> &rows)
{
    lxw_workbook *workbook = workbook_new(path.c_str());
    if (!workbook)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName);
    lxw_format *header = workbook_add_format(workbook);
    format_set_bold(header);
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (std::size_t column = 0; column < rows[row].size(); ++column)
            worksheet_write_string(sheet, static_cast<lxw_row_t>(row),
                    static_cast<lxw_col_t>(column), rows[row][column].c_str(),
                    row == 0 ? header : nullptr);
    worksheet_set_column(sheet, 0, 0, 10, nullptr);
    worksheet_set_column(sheet, 1, 1, 22, nullptr);
    worksheet_set_column(sheet, 2, 2, 40, nullptr);
    worksheet_set_column(sheet, 3, 3, 14, nullptr);
    return workbook_close(workbook) == LXW_NO_ERROR;
}

}   // namespace

int main(int argc, char **argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    std::mt19937 random(20121);
    std::uniform_int_distribution<int> pickSurname(0, 19), pickGiven(0, 23), pickDistrict(0, 5),
            pickStreet(0, 7), pickNumber(1, 300), pickPhone(0, 99999999);

    std::vector<Row> people { { "姓名", "身份证号", "住址", "联系电话" } };
    for (int i = 0; i < 300; ++i) {
        char phone[16];
        std::snprintf(phone, sizeof phone, "1%d%d%08d", 3 + i % 6, i % 10, pickPhone(random));
        people.push_back({ std::string(Surnames[pickSurname(random)])
                        + GivenNames[pickGiven(random)],
                idNumber(random),
                std::string("北京市") + Districts[pickDistrict(random)]
                        + Streets[pickStreet(random)] + std::to_string(pickNumber(random)) + "号",
                phone });
    }
    // The same person entered twice.
    people.push_back(people[17]);
    people.push_back(people[120]);

    std::vector<Row> checks { { "序号", "姓名", "身份证号", "核对事项" } };
    const char *matters[] = { "低保复核", "医保登记", "养老认证", "住房补贴" };
    int number = 1;
    auto add = [&](const std::string &name, const std::string &id) {
        checks.push_back({ std::to_string(number), name, id, matters[number % 4] });
        ++number;
    };
    for (int i = 1; i <= 300; i += 7)
        add(people[static_cast<std::size_t>(i)][0], people[static_cast<std::size_t>(i)][1]);
    add(people[17][0], people[17][1]);                // asked twice
    add(people[30][0], " " + people[30][1] + "　");   // typed with spaces
    std::string nearMiss = people[45][1];
    nearMiss.back() = nearMiss.back() == '1' ? '2' : '1';   // one digit off
    add(people[45][0], nearMiss);
    for (int i = 0; i < 6; ++i)   // not on file
        add(std::string(Surnames[pickSurname(random)]) + GivenNames[pickGiven(random)],
                idNumber(random));
    add("赵空", "");   // ID missing

    // Last month's list: the first 200 people. This month: two have left, three moved, one has a
    // new phone, and five joined at the end; the rest are listed in another order.
    std::vector<Row> lastMonth(people.begin(), people.begin() + 201);
    std::vector<Row> thisMonth { lastMonth[0] };
    for (std::size_t row = 200; row >= 1; --row) {
        if (row == 5 || row == 60)
            continue;
        Row person = lastMonth[row];
        if (row == 10 || row == 77 || row == 150)
            person[2] = std::string("北京市") + Districts[row % 6] + "新街口街道"
                    + std::to_string(row) + "号";
        if (row == 33)
            person[3] = "13900000033";
        thisMonth.push_back(person);
    }
    for (std::size_t row = 201; row <= 205; ++row)
        thisMonth.push_back(people[row]);

    const bool ok = writeBook(folder + "/人员名单.xlsx", "人员", people)
            && writeBook(folder + "/核对名单.xlsx", "核对", checks)
            && writeBook(folder + "/上月名单.xlsx", "名单", lastMonth)
            && writeBook(folder + "/本月名单.xlsx", "名单", thisMonth);
    if (!ok)
        std::fprintf(stderr, "could not write the workbooks into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
