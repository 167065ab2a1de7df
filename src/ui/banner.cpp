/*
 * Builds the startup text as a LineBuffer from a table of releases. After the title and a rule,
 * each release gives its version, the supported formats, its date, a heading with its changes when
 * it has any, and a closing rule. Version and date lines are appended in parts, so they count as
 * value lines; the rest are appended whole.
 */
#include "ui/banner.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/document.h"

namespace tav {
namespace {

struct Release {
  std::string_view version;
  std::string_view date;  // year.month.day
  std::initializer_list<std::string_view> changes;
};

// Closes the title and each release.
constexpr std::string_view kRule = "---------------------------------------------";

}  // namespace

LineBuffer StartupBanner() {
  // Newest first; the first release has no list of changes.
  static const Release kReleases[] = {
      {kVersionText,
       "2025.03.14",
       {"1. 파일을 창에 끌어다 놓으면 바로 열리도록 함",
        "2. 항목이 아주 많은 샘플 표도 선택 즉시 보이도록 표시 방식을 바꿈",
        "3. 오른쪽 창의 덤프에서 바이트 값을 찾는 기능(Ctrl+F) 추가",
        "4. 한글이 들어간 줄도 열이 맞도록 고정폭 글꼴을 정함"}},
      {"0.6.2",
       "2024.11.02",
       {"1. OpenDML 파일(AVIX, odml, 슈퍼 인덱스)의 구조를 보여 줌",
        "2. 2GB가 넘는 위치의 박스를 읽을 때 위치가 틀리던 문제 수정"}},
      {"0.6.0",
       "2024.06.20",
       {"1. AVI 파일 요약(재생 시간, 전송률, 키 프레임 통계) 추가",
        "2. Read Memory 크기가 0x40000을 넘으면 줄여 읽고 상태 표시줄에 알림"}},
      {"0.5.0", "2024.01.15", {}},
  };
  // A fresh buffer, so fields are not kept and appendParts only counts value lines.
  LineBuffer lines;
  lines.append("(QOR) Tavrelin");
  lines.append(kRule);
  for (const Release& release : kReleases) {
    // Label and version as two parts of one line.
    lines.appendParts(std::string_view("Version : "), release.version);
    lines.append("Supported media format : .3gp, .mp4, .avi");
    lines.appendParts(std::string_view("update date : "), release.date);
    // A release without changes gets neither the heading nor a list.
    if (release.changes.size() != 0) {
      lines.append("[수정 사항]");
      for (std::string_view change : release.changes) lines.append(change);
    }
    lines.append(kRule);
  }
  return lines;
}

}  // namespace tav
