/*
 * Keeps the command texts in a table sorted by id, finds an entry by binary search and cuts its
 * text at the first line feed into button text and tool tip.
 */
#include "studio/ToolTips.h"

#include <algorithm>
#include <array>

namespace dawnpad {
namespace {

constexpr std::array<CommandText, 38> kCommandTexts{{
    {32132, "上页\n上页(PgUp)"},
    {32140, "下页\n下页(PgDn)"},
    {32196, "后退\n后退(Backspace)"},
    {32199, "前进\n前进(Shift+Backspace)"},
    {32200, "从Tarrow档案迁移"},
    {32842, "SQL数据查询"},
    {32847, "回放\nK线回放"},
    {52770, "回放\n走势回放"},
    {52771, "动态\n动态行情(F2)"},
    {52772, "历史\n历史行情统计(Shift+F2)"},
    {52773, "排序\n行情列表排序"},
    {52775, "星空\n星空图(Ctrl+F2)"},
    {52776, "超级\n超级排行(Alt+F2)"},
    {52777, "走势\n分时走势(F4)"},
    {52778, "K线\n技术分析(F6)"},
    {52780, "浏览\n综合浏览(F12)"},
    {52785, "资讯\n新闻资讯(F9)"},
    {52786, "资料\n基本资料分析(F10)"},
    {52800, "交易\n交易和转账(F8)"},
    {52810, "编程\nZylmar易编程"},
    {52811, "筛选\n条件筛选(Shift+F9)"},
    {52812, "QOR\n我的QOR"},
    {52813, "投资\n投资管理"},
    {52814, "Pyxtalk\nZylmarPyxtalk"},
    {52816, "论坛\nZylmar论坛"},
    {52824, "输出\n数据输出"},
    {52825, "Excel\n动态Excel输出"},
    {52826, "计算器\n投资、利润和通用计算器"},
    {52827, "投资计算器"},
    {52828, "利润计算器"},
    {52829, "通用计算器"},
    {52831, "刷新\n刷新数据"},
    {52832, "划线\n分析划线工具"},
    {52833, "维护\n数据维护"},
    {52843, "消息管理\n系统消息管理"},
    {52847, "板块\n板块和指数管理器"},
    {52851, "数据自动更新"},
    {52861, "数据\n分析数据管理"},
}};

// A new entry placed out of order stops the build. Equal ids pass this check, and the search would
// then return only the first of them.
static_assert(std::ranges::is_sorted(kCommandTexts, {}, &CommandText::id), "the lookup searches by id");

// The part of the command's text before (part 0) or after (part 1) its line feed.
std::string_view TextPart(UINT id, int part) {
  const std::string_view text = FindCommandText(id);
  // Searching bytes works for GBK, as the second byte of a character is never below 0x40. 52771
  // gives "动态" and "动态行情(F2)"; 52827 has no line feed and gives empty parts.
  const std::size_t lineFeed = text.find('\n');
  if (lineFeed == std::string_view::npos) return {};
  return part == 0 ? text.substr(0, lineFeed) : text.substr(lineFeed + 1);
}

}  // namespace

std::span<const CommandText> StudioCommandTexts() { return kCommandTexts; }

std::string_view FindCommandText(UINT id) {
  const auto found = std::ranges::lower_bound(kCommandTexts, id, {}, &CommandText::id);
  // The search stops at the first id not below the wanted one: 52774 stops at 52775, hence the
  // comparison.
  return found != kCommandTexts.end() && found->id == id ? std::string_view(found->text) : std::string_view();
}

std::string_view CommandButtonText(UINT id) { return TextPart(id, 0); }

std::string_view CommandToolTip(UINT id) { return TextPart(id, 1); }

}  // namespace dawnpad
