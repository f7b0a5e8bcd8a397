local a = {}
for round = 1, 30 do
  for i = 1, 1000000 do a[i] = i * 2 end
  local s = 0
  for i = 1, 1000000 do s = s + a[i] end
end
