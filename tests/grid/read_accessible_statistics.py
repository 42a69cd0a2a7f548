#!/usr/bin/python3
# Drives the running terminal through the accessibility bus alone, as a screen reader user
# would: 交易统计 opens the transactions page, 统计 counts today's orders, 图表 shows the chart.
# Then reads the statistics list as a table (column headers, cells, selected row, counts) and the
# chart's description, checks them and prints what was read as JSON.
#   read_accessible_statistics.py APPLICATION_NAME
import json
import sys
import time

import pyatspi

STATISTICS_TITLES = ["序号", "交易时间", "门店", "交易状态", "笔数", "优惠金额", "金额"]


def fail(why):
    print("FAIL: " + why, file=sys.stderr)
    sys.exit(1)


def wait_for(what, find, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.1)
    fail("no " + what)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def walk(node):
    """Every accessible below `node`; tables are not entered (their cells are read through them)."""
    for child in node:
        if child is None:
            continue
        yield child
        if child.getRole() != pyatspi.ROLE_TABLE:
            yield from walk(child)


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def shown(app, roles, name=None):
    for node in walk(app):
        if node.getRole() in roles and (name is None or node.name == name) and showing(node):
            return node
    return None


# Buttons that stay down (图表) read as toggle buttons.
BUTTONS = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX)


def press(app, name):
    button = wait_for("button " + name, lambda: shown(app, BUTTONS, name))
    button.queryAction().doAction(0)


def statistics_table(app):
    """The table on show whose first header reads 序号 and whose rows hold a day."""
    for node in walk(app):
        if node.getRole() != pyatspi.ROLE_TABLE or not showing(node):
            continue
        table = node.queryTable()
        headers = [table.getColumnHeader(c).name for c in range(table.nColumns)]
        if headers[:2] == ["序号", "交易时间"] and "笔数" in headers and table.nRows >= 2:
            first = table.getAccessibleAt(0, headers.index("交易时间")).name
            if first and first[0].isdigit():
                return table, headers
    return None


def main(name):
    app = wait_for("application " + name, lambda: application(name))
    press(app, "交易统计")
    press(app, "统计")
    table, headers = wait_for("statistics table", lambda: statistics_table(app))
    if headers != STATISTICS_TITLES:
        fail("column headers read %s, not %s" % (headers, STATISTICS_TITLES))
    descriptions = [table.getColumnDescription(c) for c in range(table.nColumns)]
    if descriptions != STATISTICS_TITLES:
        fail("column descriptions read %s" % descriptions)
    rows = [[table.getAccessibleAt(r, c).name for c in range(table.nColumns)] for r in range(table.nRows)]
    cell = table.getAccessibleAt(0, headers.index("金额"))
    if cell.getRole() != pyatspi.ROLE_TABLE_CELL:
        fail("a cell has the role %s" % cell.getRoleName())
    selected = list(table.getSelectedRows())

    press(app, "图表")
    chart = wait_for("chart", lambda: shown(app, (pyatspi.ROLE_CHART,)))
    description = chart.description
    # Every day of the list is in the chart's description with its amount and count.
    for row in rows:
        day, count, amount = row[headers.index("交易时间")], row[headers.index("笔数")], row[headers.index("金额")]
        if "合计" in day:
            continue
        said = "%s：金额 %s元，笔数 %s" % (day[5:], amount, count)
        if said not in description:
            fail("the chart's description %r does not say %r" % (description, said))
    print(json.dumps({"headers": headers, "rows": rows, "selectedRows": selected, "nRows": table.nRows,
                      "nColumns": table.nColumns, "chart": {"name": chart.name, "description": description}},
                     ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1])
