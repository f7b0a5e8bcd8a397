local function addInto(x, acc) return acc + x end
local total = 0
local grid = {}
for i = 1, 100 do grid[i] = {} end
for round = 1, 2000 do
  for i = 1, 100 do
    for j = 1, 100 do grid[i][j] = i * j + round end
  end
  local sum = 0
  for i = 1, 100 do
    for j = 1, 100 do sum = sum + grid[i][j] end
  end
  local s, tbl = "", {}
  for k = 1, 50 do
    local key = tostring(k)
    s = s .. key .. ","
    tbl[key] = k
  end
  local v = 0
  for k = 1, 50 do v = v + tbl[tostring(k)] end
  total = total + sum
  total = addInto(v, total)
end
