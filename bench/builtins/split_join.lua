-- A list of the texts of 1 to 100000, joined by "|" and split again, ten times
local list = {}
for i = 1, 100000 do list[i] = tostring(i) end
for _ = 1, 10 do
  local text = table.concat(list, "|")
  local pieces, n, at = {}, 0, 1
  while true do
    local sep = string.find(text, "|", at, true)
    n = n + 1
    if not sep then
      pieces[n] = string.sub(text, at)
      break
    end
    pieces[n] = string.sub(text, at, sep - 1)
    at = sep + 1
  end
  list = pieces
end
